// A stream buffer that records what is written and where it was flushed.
#pragma once

#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

namespace brewtest {

// Keeps every character written to it, and the length of the text at each
// flush. Storage is reserved up front, so that writing within that size
// allocates nothing and allocation counts around a write stay exact.
class RecordingBuffer final : public std::streambuf {
 public:
  RecordingBuffer() {
    text_.reserve(4096);
    flushedAt_.reserve(64);
  }

  [[nodiscard]] const std::string& text() const { return text_; }
  // The text's length at each flush, in order.
  [[nodiscard]] const std::vector<std::size_t>& flushedAt() const {
    return flushedAt_;
  }

 protected:
  int_type overflow(int_type ch) override {
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
      text_ += traits_type::to_char_type(ch);
    }
    return traits_type::not_eof(ch);
  }
  std::streamsize xsputn(const char* s, std::streamsize count) override {
    text_.append(s, static_cast<std::size_t>(count));
    return count;
  }
  int sync() override {
    flushedAt_.push_back(text_.size());
    return 0;
  }

 private:
  std::string text_;
  std::vector<std::size_t> flushedAt_;
};

// Points std::cout at a recording buffer for as long as it lives.
class CaptureStdout {
 public:
  CaptureStdout() : previous_(std::cout.rdbuf(&buffer_)) {}
  CaptureStdout(const CaptureStdout&) = delete;
  CaptureStdout& operator=(const CaptureStdout&) = delete;
  ~CaptureStdout() { std::cout.rdbuf(previous_); }

  [[nodiscard]] const RecordingBuffer& buffer() const { return buffer_; }

 private:
  RecordingBuffer buffer_;
  std::streambuf* previous_;
};

}  // namespace brewtest
