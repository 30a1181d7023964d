// The lab's settings as command-line options, one row each, so that any lab state can be
// rebuilt from a shell: -seed, -octaves, -persistence, -scale, -maxheight, -mapsize, -patches,
// -heightimage, -sun:AZ,EL, -eye:X,Y,Z, -lookat:X,Y,Z, -clearance:0|1, -lod:0|1, -groundcache:0|1 and
// -noise:multiply|off.
#pragma once

#include <vector>

#include "lab/LabSettings.h"
#include "platform/framework/CommandLineOptions.h"

std::vector<CommandLineOption> LabOptionTable(LabSettings& into);
