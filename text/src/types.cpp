/*
 * Gives text arrays 1-based access; appending makes array_size the new element's index.
 */
#include "text/types.h"

#include <stdexcept>
#include <string>

namespace sms {

int array_size(const TextArray& array) {
  return static_cast<int>(array.size());
}

void array_append(TextArray& array, const Text& text) {
  array.push_back(text);
}

const Text& array_element(const TextArray& array, int index) {
  // Index 0 must stop here: subtracting 1 from it would wrap. An empty array throws for every
  // index.
  if (index < 1 || static_cast<std::size_t>(index) > array.size()) {
    throw std::out_of_range("text array index " + std::to_string(index) + " outside 1.." +
                            std::to_string(array.size()));
  }
  return array[static_cast<std::size_t>(index) - 1];
}

}  // namespace sms
