// The process entry point: the first log line, the machine description, then the demo.
// Its lines belong to the demo application, so they carry the demo's source name.
#define TAVRUNE_LOG_SOURCE "Tavrune"
#include "diagnostics/Logger.h"

int main(int, char**)
{
    LOG_PLAIN("Starting application...");
    return 0;
}
