// Tokenizer plug-ins of the preprocessor BayPre: libraries named CGP_*.dll
// (CGP_*.so on other systems) beside the mail server's executable that add
// "pl*" tokens for the MIME parts they handle. The interface a plug-in
// exports is in plugins/cgp_plugin.h.
//
//   TBayPlug                 one plug-in: its file, library handle and three
//                            entry points; unloads the library when freed
//     Description()          CGP_Info's answer
//     Handles(type, ext)     CGP_Handled answers above 0
//     Tokenize(data)         CGP_Tokenize's answer
//   TBayPlugins              the owning list; freeing it unloads every library
//     Load(directory)        empties the list, then loads every plug-in file
//                            of the folder (plugin_library.h) in listing
//                            order; a library that does not load or lacks an
//                            export is dropped silently; "" loads none
//     Offer(type, ext, decode, tokens)  asks every plug-in in order whether it
//                            handles the part; each that does gets the part's
//                            decoded bytes (decode() is called once, for the
//                            first of them) and its answer's items become
//                            "pl*" tokens in counting mode. True when any did.
//     Describe()             the plug-ins' descriptions joined by CR LF
//     HostDirectory()        where a decode run loads them from: the folder
//                            of the running program
//   BindPluginExports(lookup, plug)  fills the entry points through the
//                            platform's symbol lookup: the plain name, then
//                            the 32-bit Windows stdcall forms "_CGP_Info@8"
//                            and "CGP_Info@8"; false when one is missing
//   SplitPluginAnswer(text)  the items of an answer: separated by commas,
//                            spaces or control characters (NUL among them);
//                            an item starting with a double quote runs to the
//                            next single quote, a doubled quote standing for
//                            one; empty items are dropped
//
// Answers are cut to the length the plug-in reports, and never read past the
// buffer: a length below 0 counts as 0, one above the buffer as the buffer.
// The buffers are all NUL bytes before each call and have spare room behind
// the size the plug-in is told. What cannot be guarded against inside the
// process: a plug-in that crashes, writes far past its buffer, keeps the
// pointers it was given or never returns takes the server's process with it.
// Parts above 2^31 - 1 decoded bytes are not handed to plug-ins.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mime/mwQuickAndDirtyHashStrings.h"
#include "plugins/cgp_plugin.h"

namespace chaffguard {

inline constexpr std::size_t kPluginBufferSlack = 4096;

class TBayPlug {
 public:
  TBayPlug() = default;
  TBayPlug(const TBayPlug&) = delete;
  TBayPlug& operator=(const TBayPlug&) = delete;
  ~TBayPlug();

  std::string file_name;
  void* handle = nullptr;  // unloaded with the object when set
  CgpInfoFn info = nullptr;
  CgpHandledFn handled = nullptr;
  CgpTokenizeFn tokenize = nullptr;

  std::string Description() const;
  bool Handles(const std::string& mime_type, const std::string& extension) const;
  std::string Tokenize(std::string_view data) const;
};

bool BindPluginExports(const std::function<void*(const char* name)>& lookup, TBayPlug& plug);
std::vector<std::string> SplitPluginAnswer(std::string_view answer);

class TBayPlugins {
 public:
  void Load(const std::string& directory);
  static std::string HostDirectory();

  // Takes over a plug-in made elsewhere (tests give fake entry points).
  void Add(std::unique_ptr<TBayPlug> plug) { plugs_.push_back(std::move(plug)); }
  void Clear() { plugs_.clear(); }
  bool Empty() const { return plugs_.empty(); }
  std::size_t Count() const { return plugs_.size(); }
  const TBayPlug& operator[](std::size_t i) const { return *plugs_[i]; }

  bool Offer(const std::string& mime_type, const std::string& extension,
             const std::function<const std::string&()>& decode,
             mime::TmwQuickAndDirtyHashStrings& tokens) const;
  std::string Describe() const;

 private:
  std::vector<std::unique_ptr<TBayPlug>> plugs_;
};

}  // namespace chaffguard
