// Why the last texture-file call of this thread failed, in the loader's words ("BMP file: the
// file is shorter than its header says"), so a caller can log it in its own form. Empty after a
// call that succeeded.
#pragma once

#include <string>

std::string LastTextureFileProblem();
