#pragma once

// The four interfaces as the program carries them: the files
// sites/definitions/interface1.toml .. interface4.toml, built in. They carry
// no base URL; theirs come from the settings file or the build
// (site_urls.h).

#include <string_view>

#include "sites/site_definition.h"

namespace sms {

// The built-in definition of interface 1..4 (std::out_of_range otherwise),
// read once.
const SiteDefinition& built_in_definition(int interface_number);

// The file it is read from, byte for byte.
std::string_view built_in_definition_text(int interface_number);

}  // namespace sms
