/*
 * Maps charset names to CharsetId values and back, using a table of alias rows. Each row is a
 * space-separated list whose first name is canonical, and a row's position is its CharsetId value.
 * ResolveCharset upper-cases the name and first checks for two substrings that select Kamenicky
 * and modified UTF-7. It then looks for an exact alias match, scanning the rows in order; an
 * unknown or empty name falls back to row 0. CanonicalCharsetName and
 * FindCharsetRowByCanonicalName go the other way, looking only at each row's first name.
 * ByteOrderMark gives the byte order mark for the Unicode forms with a fixed byte order.
 */
#include "mime/charset_names.h"

#include <array>

#include "common/text_case.h"

namespace chaffguard::mime {
namespace {

// A row's index is its CharsetId, so inserting or reordering rows changes the ids. Row 0 is also
// the fallback for unknown names and ids. Aliases are upper case and separated by single spaces,
// because matching compares whole tokens against an upper-cased name.
constexpr std::array<std::string_view, kCharsetAliasRowCount> kRows = {
    "ISO-8859-1 CP819 IBM819 ISO-IR-100 ISO8859-1 ISO_8859-1 ISO_8859-1:1987 L1 LATIN1 CSISOLATIN1",
    "UTF-8 UTF8",
    "ISO-10646-UCS-2 UCS-2 CSUNICODE",
    "UCS-2BE UNICODE-1-1 UNICODEBIG CSUNICODE11",
    "UCS-2LE UNICODELITTLE",
    "ISO-10646-UCS-4 UCS-4 CSUCS4",
    "UCS-4BE",
    "UCS-4LE",
    "UTF-16",
    "UTF-16BE",
    "UTF-16LE",
    "UTF-32",
    "UTF-32BE",
    "UTF-32LE",
    "UNICODE-1-1-UTF-7 UTF-7 CSUNICODE11UTF7",
    "C99",
    "JAVA",
    "US-ASCII ANSI_X3.4-1968 ANSI_X3.4-1986 ASCII CP367 IBM367 ISO-IR-6 ISO646-US ISO_646.IRV:1991 "
    "US CSASCII",
    "ISO-8859-2 ISO-IR-101 ISO8859-2 ISO_8859-2 ISO_8859-2:1987 L2 LATIN2 CSISOLATIN2",
    "ISO-8859-3 ISO-IR-109 ISO8859-3 ISO_8859-3 ISO_8859-3:1988 L3 LATIN3 CSISOLATIN3",
    "ISO-8859-4 ISO-IR-110 ISO8859-4 ISO_8859-4 ISO_8859-4:1988 L4 LATIN4 CSISOLATIN4",
    "ISO-8859-5 CYRILLIC ISO-IR-144 ISO8859-5 ISO_8859-5 ISO_8859-5:1988 CSISOLATINCYRILLIC",
    "ISO-8859-6 ARABIC ASMO-708 ECMA-114 ISO-IR-127 ISO8859-6 ISO_8859-6 ISO_8859-6:1987 "
    "CSISOLATINARABIC",
    "ISO-8859-7 ECMA-118 ELOT_928 GREEK GREEK8 ISO-IR-126 ISO8859-7 ISO_8859-7 ISO_8859-7:1987 "
    "ISO_8859-7:2003 CSISOLATINGREEK",
    "ISO_8859-8 HEBREW ISO-8859-8 ISO-IR-138 ISO8859-8 ISO_8859-8:1988 CSISOLATINHEBREW",
    "ISO-8859-9 ISO-IR-148 ISO8859-9 ISO_8859-9 ISO_8859-9:1989 L5 LATIN5 CSISOLATIN5",
    "ISO-8859-10 ISO-IR-157 ISO8859-10 ISO_8859-10 ISO_8859-10:1992 L6 LATIN6 CSISOLATIN6",
    "ISO-8859-13 ISO-IR-179 ISO8859-13 ISO_8859-13 L7 LATIN7",
    "ISO-8859-14 ISO-CELTIC ISO-IR-199 ISO8859-14 ISO_8859-14 ISO_8859-14:1998 L8 LATIN8",
    "ISO-8859-15 ISO-IR-203 ISO8859-15 ISO_8859-15 ISO_8859-15:1998 LATIN-9",
    "ISO-8859-16 ISO-IR-226 ISO8859-16 ISO_8859-16 ISO_8859-16:2001 L10 LATIN10",
    "KOI8-R CSKOI8R",
    "KOI8-U",
    "KOI8-RU",
    "WINDOWS-1250 CP1250 MS-EE",
    "WINDOWS-1251 CP1251 MS-CYRL",
    "WINDOWS-1252 CP1252 MS-ANSI",
    "WINDOWS-1253 CP1253 MS-GREEK",
    "WINDOWS-1254 CP1254 MS-TURK",
    "WINDOWS-1255 CP1255 MS-HEBR",
    "WINDOWS-1256 CP1256 MS-ARAB",
    "WINDOWS-1257 CP1257 WINBALTRIM",
    "WINDOWS-1258 CP1258",
    "850 CP850 IBM850 CSPC850MULTILINGUAL",
    "862 CP862 IBM862 CSPC862LATINHEBREW",
    "866 CP866 IBM866 CSIBM866",
    "MAC MACINTOSH MACROMAN CSMACINTOSH",
    "MACCENTRALEUROPE",
    "MACICELAND",
    "MACCROATIAN",
    "MACROMANIA",
    "MACCYRILLIC",
    "MACUKRAINE",
    "MACGREEK",
    "MACTURKISH",
    "MACHEBREW",
    "MACARABIC",
    "MACTHAI",
    "HP-ROMAN8 R8 ROMAN8 CSHPROMAN8",
    "NEXTSTEP",
    "ARMSCII-8",
    "GEORGIAN-ACADEMY",
    "GEORGIAN-PS",
    "KOI8-T",
    "MULELAO-1",
    "CP1133 IBM-CP1133",
    "TIS-620 ISO-IR-166 TIS620 TIS620-0 TIS620.2529-1 TIS620.2533-0 TIS620.2533-1",
    "CP874 WINDOWS-874",
    "VISCII VISCII1.1-1 CSVISCII",
    "TCVN TCVN-5712 TCVN5712-1 TCVN5712-1:1993",
    "ISO-IR-14 ISO646-JP JIS_C6220-1969-RO JP CSISO14JISC6220RO",
    "JISX0201-1976 JIS_X0201 X0201 CSHALFWIDTHKATAKANA",
    "ISO-IR-87 JIS0208 JIS_C6226-1983 JIS_X0208 JIS_X0208-1983 JIS_X0208-1990 X0208 "
    "CSISO87JISX0208",
    "ISO-IR-159 JIS_X0212 JIS_X0212-1990 JIS_X0212.1990-0 X0212 CSISO159JISX02121990",
    "CN GB_1988-80 ISO-IR-57 ISO646-CN CSISO57GB1988",
    "CHINESE GB_2312-80 ISO-IR-58 CSISO58GB231280",
    "CN-GB-ISOIR165 ISO-IR-165",
    "ISO-IR-149 KOREAN KSC_5601 KS_C_5601-1987 KS_C_5601-1989 CSKSC56011987",
    "EUC-JP EUCJP EXTENDED_UNIX_CODE_PACKED_FORMAT_FOR_JAPANESE CSEUCPKDFMTJAPANESE",
    "SHIFT-JIS MS_KANJI SHIFT_JIS SJIS CSSHIFTJIS",
    "CP932",
    "ISO-2022-JP CSISO2022JP",
    "ISO-2022-JP-1",
    "ISO-2022-JP-2 CSISO2022JP2",
    "CN-GB EUC-CN EUCCN GB2312 CSGB2312",
    "CP936 GBK",
    "GB18030",
    "ISO-2022-CN CSISO2022CN",
    "ISO-2022-CN-EXT",
    "HZ HZ-GB-2312",
    "EUC-TW EUCTW CSEUCTW",
    "BIG5 BIG-5 BIG-FIVE BIGFIVE CN-BIG5 CSBIG5",
    "CP950",
    "BIG5-HKSCS BIG5HKSCS",
    "EUC-KR EUCKR CSEUCKR",
    "CP949 UHC",
    "CP1361 JOHAB",
    "ISO-2022-KR CSISO2022KR",
    "437 CP437 IBM437 CSPC8CODEPAGE437",
    "CP737",
    "CP775 IBM775 CSPC775BALTIC",
    "852 CP852 IBM852 CSPCP852",
    "CP853",
    "855 CP855 IBM855 CSIBM855",
    "857 CP857 IBM857 CSIBM857",
    "CP858",
    "860 CP860 IBM860 CSIBM860",
    "861 CP-IS CP861 IBM861 CSIBM861",
    "863 CP863 IBM863 CSIBM863",
    "CP864 IBM864 CSIBM864",
    "865 CP865 IBM865 CSIBM865",
    "869 CP-GR CP869 IBM869 CSIBM869",
    "CP1125",
};

// The loop walks space-separated tokens, and pos <= size lets it reach the last token. For
// example, with row "UTF-8 UTF8" and name "UTF8": the first token [0,5) is "UTF-8", then pos is 6,
// find returns npos, and [6,10) is "UTF8", which matches. Only whole tokens count, so "UTF"
// matches nothing here.
bool RowHasAlias(std::string_view row, std::string_view name) {
  std::size_t pos = 0;
  while (pos <= row.size()) {
    std::size_t end = row.find(' ', pos);
    if (end == std::string_view::npos) end = row.size();
    if (row.substr(pos, end - pos) == name) return true;
    pos = end + 1;
  }
  return false;
}

// A row with no space is a single name: find gives npos, and substr then returns the whole row.
std::string_view FirstAlias(std::string_view row) { return row.substr(0, row.find(' ')); }

}  // namespace

std::span<const std::string_view> CharsetAliasRows() { return kRows; }

CharsetId ResolveCharset(std::string_view name) {
  // Matching ignores ASCII case, because the name is upper-cased and every alias in kRows is upper
  // case.
  const std::string upper = common::AsciiUpper(name);
  // These are substring tests that run before the table, so any name containing "KAMENICKY" or
  // "895" resolves to Kamenicky, for example "CP895".
  if (upper.find("KAMENICKY") != std::string::npos || upper.find("895") != std::string::npos) {
    return kKamenicky;
  }
  // "UTF-7" does not contain "MUTF-7", so plain UTF-7 names still reach the table row.
  if (upper.find("MUTF-7") != std::string::npos) return kModifiedUtf7;
  // An empty name skips the table and lands on row 0.
  if (!upper.empty()) {
    for (int i = 0; i < kCharsetAliasRowCount; ++i) {
      if (RowHasAlias(kRows[static_cast<std::size_t>(i)], upper)) return CharsetId{i};
    }
  }
  // Unknown names are not reported as errors; they are treated as row 0 (ISO-8859-1).
  return CharsetId{0};
}

std::string_view CanonicalCharsetName(CharsetId id) {
  if (id == kKamenicky) return "KAMENICKY";
  if (id == kModifiedUtf7) return "MUTF-7";
  // An id outside the rows, other than the two special ids, is named as row 0.
  if (id.value < 0 || id.value >= kCharsetAliasRowCount) return FirstAlias(kRows[0]);
  return FirstAlias(kRows[static_cast<std::size_t>(id.value)]);
}

// Only the canonical (first) name of each row is compared, and the answer is -1 when none matches.
// The built-in catalog uses this to place its tables by key.
int FindCharsetRowByCanonicalName(std::string_view canonical) {
  for (int i = 0; i < kCharsetAliasRowCount; ++i) {
    if (FirstAlias(kRows[static_cast<std::size_t>(i)]) == canonical) return i;
  }
  return -1;
}

std::string ByteOrderMark(CharsetId id) {
  const std::string_view name = CanonicalCharsetName(id);
  // Only forms with an explicit byte order get a mark. Unmarked forms such as UTF-16 or UCS-2, and
  // every other charset, get "".
  if (name == "UCS-2BE" || name == "UTF-16BE") return std::string("\xFE\xFF", 2);
  if (name == "UCS-2LE" || name == "UTF-16LE") return std::string("\xFF\xFE", 2);
  if (name == "UCS-4BE" || name == "UTF-32BE") return std::string("\x00\x00\xFE\xFF", 4);
  if (name == "UCS-4LE" || name == "UTF-32LE") return std::string("\xFF\xFE\x00\x00", 4);
  return {};
}

}  // namespace chaffguard::mime
