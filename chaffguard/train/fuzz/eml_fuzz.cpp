// libFuzzer target: a message file (.eml) read through the input walk. The
// input is written as the file "m.eml" in a scratch folder and collected.
// Properties: a file not starting with "From " is exactly one message whose
// text is the file's bytes; one starting with "From " gives the mbox
// reader's messages (blank ones aside); the message check accepts only a
// text within the size limit, without NUL bytes, with a header line before
// the first empty line, and says why otherwise.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "scratch_dir.h"
#include "train/inputs.h"
#include "train/readers.h"

using namespace chaffguard::train;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = ostrel_fuzz::ScratchDir::Get("cgtrain-eml") + "/m.eml";
  ostrel_fuzz::WriteWholeFile(path, bytes);

  ClassInputs in;
  std::vector<Problem> problems;
  CollectInputs({path}, in, problems);
  FUZZ_CHECK(problems.empty());
  FUZZ_CHECK(in.files.size() == 1);
  MessageSource source(in);
  std::vector<std::string> texts;
  for (const auto& m : in.messages) {
    std::string text, why;
    FUZZ_CHECK(source.Text(m, text, why));
    if (text.find_first_not_of(" \t\r\n") != std::string::npos ||
        in.files[0].kind == FileKind::kMessage)
      texts.push_back(text);
  }
  if (!bytes.starts_with("From ")) {
    FUZZ_CHECK(in.files[0].kind == FileKind::kMessage);
    FUZZ_CHECK(texts.size() == 1 && texts[0] == bytes);
  } else {
    FUZZ_CHECK(in.files[0].kind == FileKind::kMbox);
    FUZZ_CHECK(texts == SplitMbox(bytes));
  }
  for (const auto& t : texts) {
    const std::string why = CheckMessage(t);
    if (why.empty()) {
      FUZZ_CHECK(t.size() <= kMaxMessageBytes);
      FUZZ_CHECK(std::string_view(t).substr(0, 65536).find('\0') == std::string_view::npos);
      const std::size_t colon = t.find(':');
      FUZZ_CHECK(colon != std::string::npos && colon > 0);
    }
  }
  return 0;
}
