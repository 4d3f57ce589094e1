// chaffguard-train with paths outside ASCII on Windows: the program's paths
// are in the ANSI code page (as its arguments arrive and as the plug-in's own
// paths are); the folder walk, the message files, the databases and the
// learning record all take them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ansi_text.h"
#include "testutil.h"
#include "text/cgtext.h"
#include "train/ledger.h"
#include "train/options.h"
#include "train/train_run.h"

namespace chaffguard::train {
namespace {

using testutil::AnsiText;

void WriteWide(const std::wstring& path, const std::string& bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  CloseHandle(h);
}

TEST(TrainAnsiPaths, FoldersAndFilesNamedOutsideAscii) {
  testutil::ScratchDir dir;
  const std::wstring base = dir.Path().wstring() + L"\\donn\u00e9es";
  const std::wstring mail = dir.Path().wstring() + L"\\courrier ind\u00e9sirable";
  ASSERT_TRUE(CreateDirectoryW(base.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(mail.c_str(), nullptr));
  WriteWide(mail + L"\\r\u00e9clame.eml",
            "From: a@b.example\r\nSubject: cheap pills\r\n\r\ncheap pills now\r\n");
  WriteWide(mail + L"\\caf\u00e9.mbox",
            "From x\nSubject: two\n\nmore words\n\nFrom y\nSubject: three\n\nother words\n");

  Options o;
  o.base = AnsiText(base);
  o.holdout.percent = 0;
  o.spam = {AnsiText(mail)};
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  RunIo io;
  io.out = out;
  io.err = err;
  EXPECT_EQ(RunTrain(o, io), kExitDone);
  std::fclose(out);
  std::fclose(err);
  for (const wchar_t* name : {L"\\words4.db3", L"\\cgtrain.db3"})
    EXPECT_NE(GetFileAttributesW((base + name).c_str()), INVALID_FILE_ATTRIBUTES)
        << AnsiText(base + name);
  // A second run finds all three in the record.
  std::FILE* out2 = std::tmpfile();
  io.out = out2;
  io.err = std::tmpfile();
  EXPECT_EQ(RunTrain(o, io), kExitDone);
  std::fflush(out2);
  std::rewind(out2);
  char buf[4096] = {};
  std::fread(buf, 1, sizeof buf - 1, out2);
  EXPECT_NE(std::string(buf).find("learnt 0 (spam 0, ham 0), already learnt 3"), std::string::npos)
      << buf;
  std::fclose(out2);
  std::fclose(io.err);
}

}  // namespace
}  // namespace chaffguard::train
