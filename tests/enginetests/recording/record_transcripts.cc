// Records the replay scenarios' conversations with the real browser into
// transcript files (run it through run_engine_tests.sh):
//   record_transcripts.exe <folder> [scenario...]
// Each file keeps what the engine and the browser said from start-up to the
// end of the scenario; what the browser says while the framework shuts down
// is not part of it. Long strings the engine sends (page scripts) are cut
// short and machine-specific paths replaced, so the files stay small,
// readable and the same on every machine; the player matches commands by
// method, so their parameters are for the reader. Events no part of the
// engine reads are left out.

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devtools/recording_transport.h"
#include "engine_session.h"
#include "include/cef_app.h"
#include "unit/replay_scenarios.h"

namespace {

using Json = nlohmann::json;

const size_t kLongString = 120;

// Events the engine has no use for; they would only make the files longer.
const char* const kNoise[] = {
    "Network.dataReceived",     "Network.loadingFinished",
    "Network.policyUpdated",    "Security.visibleSecurityStateChanged",
    "Target.targetInfoChanged",
};

bool IsNoise(const Json& message) {
  if (!message.is_object() || message.contains("id") ||
      !message.contains("method") || !message["method"].is_string()) {
    return false;
  }
  const std::string method = message["method"].get<std::string>();
  for (const char* noise : kNoise) {
    if (method == noise)
      return true;
  }
  return false;
}

class PlainApp : public CefApp {
  IMPLEMENT_REFCOUNTING(PlainApp);
};

void Shorten(Json& value) {
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    if (text.size() > kLongString) {
      value = text.substr(0, 60) + "... (" + std::to_string(text.size()) +
              " characters)";
    }
  } else if (value.is_structured()) {
    for (Json& element : value)
      Shorten(element);
  }
}

std::string Tidy(const std::string& line) {
  Json entry = Json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (!entry.is_object())
    return std::string();
  if (entry.contains("recv") && IsNoise(entry["recv"]))
    return std::string();
  if (entry.contains("send")) {
    Json& command = entry["send"];
    if (command.contains("params")) {
      Json& params = command["params"];
      if (params.contains("downloadPath"))
        params["downloadPath"] = "<downloads folder>";
      Shorten(params);
    }
  }
  return entry.dump();
}

std::vector<std::string> ReadLines(const std::wstring& path) {
  std::vector<std::string> lines;
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (!file)
    return lines;
  std::string text;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
    text.append(buffer, n);
  fclose(file);
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    lines.push_back(line);
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  const int exit_code = CefExecuteProcess(
      CefMainArgs(GetModuleHandleW(nullptr)), new PlainApp(), nullptr);
  if (exit_code >= 0)
    return exit_code;
  if (argc < 2) {
    fprintf(stderr, "usage: record_transcripts <folder> [scenario...]\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::vector<std::string> names;
  for (int i = 2; i < argc; ++i)
    names.push_back(argv[i]);
  if (names.empty()) {
    for (const enginetest::Scenario& scenario : enginetest::Scenarios())
      names.push_back(scenario.name);
  }
  int failures = 0;
  for (const std::string& name : names) {
    const enginetest::Scenario* scenario = enginetest::FindScenario(name);
    if (!scenario) {
      fprintf(stderr, "no scenario %s\n", name.c_str());
      ++failures;
      continue;
    }
    const std::wstring raw =
        CefString(folder + "\\" + name + ".raw.jsonl").ToWString();
    SetEnvironmentVariableW(devtools::kTranscriptVariable, raw.c_str());
    if (!enginetest::EnsureFrameworkRunning()) {
      fprintf(stderr, "the framework did not start\n");
      return 1;
    }
    SetEnvironmentVariableW(devtools::kTranscriptVariable, nullptr);
    enginetest::ServeScenarioPages();
    CefRefPtr<enginetest::ScenarioClient> client =
        new enginetest::ScenarioClient();
    std::string error;
    const bool ok = scenario->run(client, &error);
    // The story ends here; shutting down is not part of it.
    const std::vector<std::string> lines = ReadLines(raw);
    enginetest::StopFramework();
    if (!ok) {
      fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
      for (const std::string& line : client->Lines())
        fprintf(stderr, "  %s\n", line.c_str());
      ++failures;
      continue;
    }
    std::ofstream out(folder + "\\" + name + ".jsonl", std::ios::binary);
    for (const std::string& line : lines) {
      std::string tidy = Tidy(line);
      if (!tidy.empty())
        out << tidy << "\n";
    }
    printf("%s: %zu messages\n", name.c_str(), lines.size());
    for (const std::string& line : client->Lines())
      printf("  %s\n", line.c_str());
  }
  return failures ? 1 : 0;
}
