// The system clipboard, holding text.
#pragma once

#include <mutex>
#include <string>

class BClipboard {
 public:
  explicit BClipboard(const char* name) : name_(name ? name : "") {}

  bool Lock();
  void Unlock();
  void Clear() { pending_.clear(); }
  void SetText(std::string text) { pending_ = std::move(text); }
  // Hands what was set to the system clipboard.
  void Commit();
  // The system clipboard's text now.
  std::string Text() const;

 private:
  std::string name_;
  std::recursive_mutex mutex_;
  std::string pending_;
};

extern BClipboard* be_clipboard;
