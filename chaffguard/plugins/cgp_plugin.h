// The tokenizer plug-in interface: what a library named CGP_*.dll (CGP_*.so
// on systems without the Windows library format) exports so that chaffguard
// adds tokens of its own for the MIME parts it handles. A plug-in writer
// includes this header and defines the three functions with CGP_EXPORT and
// CGP_CALL (the platform's standard convention for library exports; on
// 32-bit Windows the callee removes the arguments).
//
//   CGP_Info(buffer, size)       writes a one-line description of the plug-in
//                                into buffer (size kCgpInfoSize, all NUL
//                                bytes beforehand); answers the number of
//                                characters written
//   CGP_Handled(type, extension) type: the part's MIME type as "PRIMARY/SUB"
//                                in capitals ("TEXT/PLAIN" without a
//                                Content-Type); extension: the file name's
//                                extension with its dot, "" when none. Above
//                                0: the plug-in wants the part's bytes
//   CGP_Tokenize(data, count, buffer, size)
//                                data: the part's decoded bytes (count of
//                                them); writes the tokens into buffer (size
//                                kCgpTokenSize, all NUL bytes beforehand) and
//                                answers the number of characters written.
//                                Tokens are separated by commas, spaces or
//                                control characters; a token holding those is
//                                written in double quotes, a quote in it
//                                doubled. Each becomes the token "pl*" + text.
//
// The host reads no further than the length answered and never past the
// buffer; a plug-in runs inside the mail server, so it must not write past
// the buffer, keep the pointers it was given, or fail to return.
#pragma once

#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define CGP_CALL __stdcall
#else
#define CGP_CALL
#endif

#ifdef _WIN32
#define CGP_EXPORT extern "C" __declspec(dllexport)
#else
#define CGP_EXPORT extern "C" __attribute__((visibility("default")))
#endif

inline constexpr std::int32_t kCgpInfoSize = 1024;
inline constexpr std::int32_t kCgpTokenSize = 8192;

using CgpInfoFn = std::int32_t(CGP_CALL*)(char* buffer, std::int32_t size);
using CgpHandledFn = std::int32_t(CGP_CALL*)(const char* mime_type, const char* extension);
using CgpTokenizeFn = std::int32_t(CGP_CALL*)(const char* data, std::int32_t count, char* buffer,
                                              std::int32_t size);
