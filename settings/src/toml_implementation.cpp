// The one translation unit that holds toml++'s implementation; everything
// else includes its declarations alone.
#define TOML_IMPLEMENTATION
#include <toml++/toml.h>
