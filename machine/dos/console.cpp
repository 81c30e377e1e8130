// The direct console input service.
#include "platform/dos.h"

int direct_console_input() { return -1; }
