/*
 * Colours and filters log lines and hands the ones that pass to a single registered sink. AddLog
 * is the entry point and does nothing until SetLogSink has supplied a sink.
 */
#include "core/log.h"

#include "core/config.h"

namespace control {

namespace {
ILogSink*& Sink() {
  // The sink is not owned: it must outlive its registration or be reset with SetLogSink(nullptr).
  static ILogSink* sink = nullptr;
  return sink;
}
}  // namespace

Rgb LogTypeColour(tLogType type) {
  switch (type) {
    case ltInfo:
      return kBlue;
    case ltError:
      return kRed;
    case ltDebug:
      return kGrey;
    case ltDebugDetails:
      return kSilver;
    case ltDefault:
      break;
  }
  return kBlack;
}

bool LogPasses(tLogType type, const tConfig& cfg) {
  if (type == ltDebug) return cfg.ShowDebug;
  if (type == ltDebugDetails) return cfg.ShowDebug && cfg.DebugLevel != 0;
  // ltDefault, ltInfo and ltError always pass.
  return true;
}

std::vector<LogRun> LogLineRuns(std::string_view time, std::string_view tag, std::string_view text,
                                tLogType type) {
  return {
      {std::string(time) + "  ", kGrey},
      {"[", kBlack},
      {std::string(tag), kBlue},
      {"] \t", kBlack},
      {std::string(text) + "\r", LogTypeColour(type)},
  };
}

void SetLogSink(ILogSink* sink) { Sink() = sink; }

void AddLog(std::string_view tag, std::string_view text, tLogType type) {
  // The filter runs before any string is copied.
  if (!Sink() || !LogPasses(type, Config())) return;
  Sink()->AppendLogLine(std::string(tag), std::string(text), type);
}

}  // namespace control
