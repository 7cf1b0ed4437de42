// TicRecord: one parsed TIC file, the text companion that travels with every file
// of a file echo. Reading and rewriting TIC files is in fido/tic.h.
#pragma once

#include <string>

#include "core/address.h"

namespace zk {

struct TicRecord {
  std::string Area;      // at most 80 characters
  std::string Desc;      // at most 80
  std::string Replaces;  // at most 80
  std::string Magic;     // at most 80
  std::string Pw;        // at most 80
  std::string Crc;       // at most 80
  std::string Created;   // at most 80
  FidoAddress From;
  FidoAddress Origin;
  std::string TicName;   // at most 12: the TIC's own file name
  std::string File;      // at most 12: the file the TIC describes
};

}  // namespace zk
