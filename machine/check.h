// The check macro lives beside the platform headers, so that the show uses the same one.
#pragma once
#include "platform/check.h"
