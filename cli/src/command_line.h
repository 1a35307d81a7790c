#pragma once

// What sms-fetch takes: its commands, their options and the checks CLI11
// makes on them. Each command is added by one function and each option the
// same way to every command that takes it, so that a new one is added in one
// place and appears in --help by itself.

#include <CLI/CLI.hpp>

#include <map>
#include <string>

#include "arguments.h"

namespace sms::cli {

// What check --as takes, by name.
const std::map<std::string, PageKind>& page_kinds();

// Defines app, a new CLI::App; parsing it writes into arguments, which must
// outlive it.
void define_command_line(CLI::App& app, Arguments& arguments);

}  // namespace sms::cli
