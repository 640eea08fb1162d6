/*
 * Passes argv on byte for byte and offers no typed tail.
 */
#include "platform/command_arguments.h"

std::vector<std::string> CommandArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

bool TypedCommandTail(std::string&) {
  return false;
}
