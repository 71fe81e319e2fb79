// A named pipe planted under the name of a file of the data directory, as a hostile or broken
// setup may leave one. Opening it to read waits until someone opens it to write: code that must
// not wait on it runs under a bounded watch, and is set free when it does wait, so that a fault
// fails the test instead of hanging it.
#pragma once

#include <chrono>
#include <functional>
#include <string>

class PlantedPipe {
 public:
  // Makes the pipe at `path`; Planted() says whether that worked.
  explicit PlantedPipe(std::string path);
  ~PlantedPipe();
  PlantedPipe(const PlantedPipe&) = delete;
  PlantedPipe& operator=(const PlantedPipe&) = delete;

  bool Planted() const { return planted_; }
  // Runs `work` on a thread of its own; true when it ended within `limit` (widened by the test
  // time scale). When it did not, the pipe is opened to write and closed again until `work` ends,
  // freeing an open that waits on it.
  bool EndsWithoutWaiting(const std::function<void()>& work,
                          std::chrono::milliseconds limit = std::chrono::seconds(5));

 private:
  std::string path_;
  bool planted_ = false;
};
