// The group files a store has mapped now, and the lock of cutting one shorter in place: a
// mapping whose file shrank under it would fault on the bytes that went, so a cut waits until
// none is mapped, and no mapping begins during one. The store and every view it maps share it,
// so a view that outlives its store still ends its mapping here.
#pragma once

#include <condition_variable>
#include <mutex>

class GroupFileMappings {
 public:
  // A mapping begins (before the file's size is taken) or ends.
  void Begin();
  void End();

  // Held while a group file is cut shorter in place: made once no file is mapped, and no mapping
  // begins until it is gone.
  class Cut {
   public:
    explicit Cut(GroupFileMappings& mappings);

   private:
    std::unique_lock<std::mutex> hold_;
  };

 private:
  std::mutex lock_;
  std::condition_variable none_;
  int count_ = 0;
};
