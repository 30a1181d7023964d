// The process entry point: the first log line, the machine description, then the demo.
// Its lines belong to the demo application, so they carry the demo's source name.
#define TAVRUNE_LOG_SOURCE "Tavrune"
#include "demo/DemoOptions.h"
#include "demo/Tavrune.h"
#include "diagnostics/Logger.h"
#include "diagnostics/Utilities.h"
#include "platform/system/HugePageMalloc.h"

int main(int, char** argv)
{
    RestartWithHugePageMalloc(argv);
    // Asked for its options, the program lists them and quits before the log or a window opens.
    if (ShowHelpIfAsked())
        return 0;
    LOG_PLAIN("Starting application...");
    DumpSystemSpecs();
    Tavrune* app = new Tavrune();
    return App::Run(800, 600, L"Tavrune Demo", app);
}
