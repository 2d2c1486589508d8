// The analytics service as the game sees it: the current screen and events with text
// parameters. The shipped implementation is local and appends one JSON line per call to
// "<data dir>/analytics.jsonl"; tests install a recording one.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fw {

class AnalyticsSdk {
 public:
  using Params = std::vector<std::pair<std::string, std::string>>;

  virtual ~AnalyticsSdk() = default;
  virtual void SetCurrentScreen(const std::string& screenName, const std::string& screenClass) = 0;
  virtual void LogEvent(const std::string& name, const std::string& parameterName,
                        const std::string& parameterValue) = 0;
  // Parameters in the order given.
  virtual void LogEvent(const std::string& name, const Params& parameters) = 0;

  // The service in use; the local one unless another was installed.
  static AnalyticsSdk& Get();
  // Installs `sdk` as the service; null puts the local one back.
  static void Install(std::unique_ptr<AnalyticsSdk> sdk);
};

// {"sdk":"analytics","call":"screen","name":...,"class":...} and
// {"sdk":"analytics","call":"event","name":...,"params":[[name,value],...]}.
class LocalAnalyticsSdk : public AnalyticsSdk {
 public:
  void SetCurrentScreen(const std::string& screenName, const std::string& screenClass) override;
  void LogEvent(const std::string& name, const std::string& parameterName,
                const std::string& parameterValue) override;
  void LogEvent(const std::string& name, const Params& parameters) override;
};

// Appends one line to "<data dir>/analytics.jsonl", the file both local services share. A
// failed write warns once; reports are never worth stopping the game for.
void AppendServiceLine(const std::string& line);
std::string ServiceLogPath();

}  // namespace fw
