// The social network's service as the game sees it: initialisation, app activation and app
// events. The shipped implementation is local and appends one JSON line per call to
// "<data dir>/analytics.jsonl"; tests install a recording one.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace fw {

class SocialSdk {
 public:
  using InitCallback = std::function<void()>;
  using Params = std::map<std::string, std::string>;

  virtual ~SocialSdk() = default;
  virtual bool IsInitialized() const = 0;
  // `onInitialized`, when given, runs once initialisation has finished.
  virtual void Init(InitCallback onInitialized = nullptr) = 0;
  // Reports that the app came to the foreground.
  virtual void ActivateApp() = 0;
  virtual void LogAppEvent(const std::string& name, const Params& parameters) = 0;

  static SocialSdk& Get();
  static void Install(std::unique_ptr<SocialSdk> sdk);
};

// {"sdk":"social","call":"init"}, {"sdk":"social","call":"activate"} and
// {"sdk":"social","call":"appEvent","name":...,"params":{...}}. There is nothing to wait
// for locally, so Init finishes at once: it is initialised on return and its callback has
// run.
class LocalSocialSdk : public SocialSdk {
 public:
  bool IsInitialized() const override { return initialized_; }
  void Init(InitCallback onInitialized = nullptr) override;
  void ActivateApp() override;
  void LogAppEvent(const std::string& name, const Params& parameters) override;

 private:
  bool initialized_ = false;
};

}  // namespace fw
