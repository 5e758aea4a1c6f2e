// The former name of disk_fixture.h, which the image tests' fixture in fat/ still includes.
#pragma once

#include "host/disk/disk_fixture.h"
