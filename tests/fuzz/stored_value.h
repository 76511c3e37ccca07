#pragma once
// How a row target stores one of its values: as text, as a BLOB or as NULL,
// chosen by input bits, so the readers meet every storage class.

#include <cstdint>
#include <span>
#include <string_view>

#include "support/sqlite.h"

enum class Stored { Text, Blob, Null };

inline Stored stored_as(unsigned bits) {
  switch (bits % 3) {
    case 0: return Stored::Text;
    case 1: return Stored::Blob;
    default: return Stored::Null;
  }
}

[[nodiscard]] inline bool bind_stored(orvane::sqlite::Statement& write, int index, Stored how,
                                      std::string_view bytes) {
  switch (how) {
    case Stored::Text: return write.bind_text(index, bytes);
    case Stored::Blob:
      return write.bind_blob(index, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    case Stored::Null: return write.bind_null(index);
  }
  return false;
}
