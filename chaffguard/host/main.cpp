/*
 * Passes the arguments and the standard streams to RunHost, whose result becomes the exit status.
 */
#include <cstdio>

#include "host/stand_in.h"

int main(int argc, char** argv) { return cg_host::RunHost(argc, argv, stdout, stderr); }
