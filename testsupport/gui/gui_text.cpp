#include "gui_text.h"

#include "common/text_encoding.h"

namespace guitest {

std::string Utf8(const std::wstring& w) { return common::WideToUtf8(w); }

std::wstring Wide(const std::string& s) { return common::Utf8ToWide(s); }

}  // namespace guitest
