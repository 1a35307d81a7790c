#include "icu_runtime.h"

#include <dlfcn.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace sms::icu {
namespace {

// ICU's functions carry its version in their names (ucnv_open is
// ucnv_open_72 in ICU 72): the header's renaming macro gives the name the
// library exports.
#define SMS_ICU_SYMBOL_TEXT(name) #name
#define SMS_ICU_SYMBOL(function) SMS_ICU_SYMBOL_TEXT(function)

const IcuFunctions& load_icu() {
  void* const library = ::dlopen(SMS_ICU_UC_SONAME, RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) {
    const char* const reason = ::dlerror();
    throw std::runtime_error(std::string("ICU could not be loaded: ") +
                             (reason != nullptr ? reason : SMS_ICU_UC_SONAME));
  }
  auto functions = std::make_unique<IcuFunctions>();
  const auto resolve = [library](auto& function, const char* name) {
    void* const found = ::dlsym(library, name);
    if (found == nullptr) {
      throw std::runtime_error(std::string("ICU (" SMS_ICU_UC_SONAME ") has no ") + name);
    }
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(found);
  };
  resolve(functions->open, SMS_ICU_SYMBOL(ucnv_open));
  resolve(functions->close, SMS_ICU_SYMBOL(ucnv_close));
  resolve(functions->set_subst_chars, SMS_ICU_SYMBOL(ucnv_setSubstChars));
  resolve(functions->set_fallback, SMS_ICU_SYMBOL(ucnv_setFallback));
  resolve(functions->reset, SMS_ICU_SYMBOL(ucnv_reset));
  resolve(functions->max_char_size, SMS_ICU_SYMBOL(ucnv_getMaxCharSize));
  resolve(functions->to_unicode, SMS_ICU_SYMBOL(ucnv_toUnicode));
  resolve(functions->from_unicode, SMS_ICU_SYMBOL(ucnv_fromUnicode));
  resolve(functions->convert_ex, SMS_ICU_SYMBOL(ucnv_convertEx));
  resolve(functions->error_name, SMS_ICU_SYMBOL(u_errorName));
  resolve(functions->nfkc_casefold_instance, SMS_ICU_SYMBOL(unorm2_getNFKCCasefoldInstance));
  resolve(functions->normalize, SMS_ICU_SYMBOL(unorm2_normalize));
  // Never freed, like the library: threads may convert while the program
  // exits.
  return *functions.release();
}

}  // namespace

const IcuFunctions& api() {
  // A failed load throws out of the initialisation, so the next call tries
  // again and reports the same reason.
  static const IcuFunctions& functions = load_icu();
  return functions;
}

}  // namespace sms::icu
