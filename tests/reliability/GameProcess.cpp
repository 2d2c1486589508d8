/*
 * Runs a command as a child process whose output goes to files, and turns the way it ended into a
 * GameRun. RunToEnd covers the whole path: it launches through Start, polls against a deadline,
 * then reads both files back and deletes them. A caller that needs the pid while the child runs,
 * say to signal it, uses Start and does its own waiting. For runs as another user, AsNobody
 * supplies the command prefix and ReadableCopy puts it before its own copy of the game.
 */
#include "reliability/GameProcess.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fw::reliability {
namespace fs = std::filesystem;

bool GameRun::Crashed() const {
  // A nonzero exit status alone is no crash: status 1 with none of the marks below gives false.
  if (signal != 0 || timedOut) return true;
  for (const char* mark : {"AddressSanitizer", "LeakSanitizer", "runtime error:", "check failed",
                           "terminate called", "Assertion", "Segmentation fault"})
    if (err.find(mark) != std::string::npos) return true;
  return false;
}

std::vector<std::string> GameCommand(const std::vector<std::string>& args,
                                     const std::vector<std::string>& prefix) {
  std::vector<std::string> command = prefix;
  command.push_back(FIZZ_GAME_BINARY);
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

pid_t Start(const std::vector<std::string>& command, const std::string& outPath, const std::string& errPath) {
  // Built before the fork, so the child allocates nothing; the pointers borrow from `command`.
  std::vector<char*> argv;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit skips the parent's exit handlers and buffered output, which the child inherited. 126
    // means a file would not open, 127 that the exec failed.
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

void Wait(pid_t pid, GameRun& run) {
  int raw = 0;
  // A signal handled here can interrupt the wait, so it is retried until the child has ended.
  while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {}
  if (WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) run.signal = WTERMSIG(raw);
}

GameRun RunToEnd(const std::vector<std::string>& command, double timeoutSeconds) {
  static int runs = 0;
  // The pid separates test processes running at once, the counter the runs within one.
  const std::string base =
      (fs::temp_directory_path() / ("fizz-run-" + std::to_string(getpid()) + "-" + std::to_string(++runs)))
          .string();
  const std::string outPath = base + ".out", errPath = base + ".err";
  GameRun run;
  const pid_t pid = Start(command, outPath, errPath);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  int raw = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &raw, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      run.timedOut = true;
      kill(pid, SIGKILL);
      // Reaps the killed child, which would otherwise stay a zombie.
      waitpid(pid, &raw, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // After a timeout status stays -1 and signal 0, so our own SIGKILL is not reported as the
  // child's end.
  if (!run.timedOut) {
    if (WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) run.signal = WTERMSIG(raw);
  }
  run.out = ReadText(outPath);
  run.err = ReadText(errPath);
  fs::remove(outPath);
  fs::remove(errPath);
  return run;
}

// A file that cannot be opened reads as an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Throws on failure; files found only in `to` stay there.
void CopyTree(const std::string& from, const std::string& to) {
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

bool IsRoot() { return geteuid() == 0; }

bool CanRunAsNobody() {
  if (!IsRoot()) return false;
  // Without setpriv the exec fails with 127, so the answer is false.
  const GameRun probe =
      RunToEnd({"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "true"}, 10);
  return probe.status == 0;
}

std::vector<std::string> AsNobody() {
  return {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
}

void GiveToNobody(const std::string& path) {
  const passwd* nobody = getpwnam("nobody");
  if (!nobody) return;
  // lchown changes a symbolic link itself, not its target.
  auto give = [&](const fs::path& p) { return lchown(p.c_str(), nobody->pw_uid, nobody->pw_gid) == 0; };
  if (!give(path)) return;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (!give(it->path())) return;
}

ReadableCopy::ReadableCopy() {
  std::string tmpl = (fs::temp_directory_path() / "fizz-readable-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    error_ = std::string("cannot make a folder for the copy: ") + std::strerror(errno);
    return;
  }
  // Set before copying, so the destructor also removes a partial copy.
  dir_ = tmpl;
  std::error_code ec;
  const fs::path binary = FIZZ_GAME_BINARY;
  // The game looks for its assets beside its binary first: the shipped content and the fonts.
  fs::copy_file(binary, dir_ + "/fizzwhirl", ec);
  if (!ec) fs::copy(FIZZ_SOURCE_ASSETS, dir_ + "/assets", fs::copy_options::recursive, ec);
  // Adds what the source assets lack; on a shared name the file already copied stays.
  if (!ec)
    fs::copy(binary.parent_path() / "assets", dir_ + "/assets",
             fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
  if (!ec) fs::copy(FIZZ_TEST_CONTENT, TestContent(), fs::copy_options::recursive, ec);
  if (ec) {
    error_ = "cannot copy the game for an ordinary user: " + ec.message();
    return;
  }
  // mkdtemp makes the folder 0700, closed to other users.
  chmod(dir_.c_str(), 0755);
  for (auto it = fs::recursive_directory_iterator(dir_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    chmod(it->path().c_str(), it->is_directory() ? 0755 : 0644);
  // The loop has just set the binary to 0644, so its execute bit must come back afterwards.
  chmod((dir_ + "/fizzwhirl").c_str(), 0755);
  if (ec) error_ = "cannot open the copy to all users: " + ec.message();
}

ReadableCopy::~ReadableCopy() {
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

std::vector<std::string> ReadableCopy::Command(const std::vector<std::string>& args) const {
  std::vector<std::string> command = AsNobody();
  command.push_back(dir_ + "/fizzwhirl");
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

}  // namespace fw::reliability
