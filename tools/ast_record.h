// The bad-sector table record that the program keeps in block 0 of a
// disk (formats/ast_record.h), described for the image tool's report.
#pragma once

#include <string>

#include "formats/ast_record.h"

namespace rz {

// The record as lines of text, for the image tool's report.
std::string describe_ast_record(const AstRecord& rec);

} // namespace rz
