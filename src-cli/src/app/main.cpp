/*
 * Hands the arguments to the startup code, whose result becomes the exit status.
 */
#include "app/startup.h"

int main(int argc, char** argv) { return dialsmith::startup::run(argc, argv); }
