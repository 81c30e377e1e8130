#include "scene_fixture.h"
