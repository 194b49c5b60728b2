// Zentrilo: parse the command line, build the application, run it.
#include "platform/app/application.h"

int main(int argc, char** argv) { return zen::RunMain(argc, argv); }
