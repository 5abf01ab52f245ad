// The process entry: the command line into its map, then the registered game entry, whose result is the exit code.
#include "engine/data/PropertyMap.h"
#include "engine/platform/Application.h"
#include "engine/services/ApplicationRun.h"

int main(int argc, char** argv)
{
    QCApplication::CommandLine = new QCPropertyMap();
    ReadCommandLine(*QCApplication::CommandLine, argc, argv);
    ExitProgram(QCCallback::Invoke(QCApplication::EntryCallback, 0));
}
