/*
 * Hands the process's arguments to run_client and returns its exit code.
 */
#include "app/client_startup.h"

int main(int argc, char** argv) { return kemo::run_client(argc, argv); }
