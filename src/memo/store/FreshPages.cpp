// Fresh pages touched, and other work shared out, on helper threads beside the caller.
#include "memo/store/FreshPages.h"

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Thread.h"
#include "platform/Win.h"

void TouchFreshPages(void* P, size_t Bytes, int Helpers) {
  if (!P || Bytes == 0) return;
  const size_t page = SystemPageSize();
  // The block goes in steps that each thread takes in turn, so a slow thread holds up no other.
  constexpr size_t kStep = size_t(1) << 20;
  const size_t steps = (Bytes + kStep - 1) / kStep;
  std::atomic<size_t> next{0};
  char* const base = static_cast<char*>(P);
  auto touch = [&] {
    for (size_t s = next++; s < steps; s = next++) {
      const size_t from = s * kStep, to = from + kStep < Bytes ? from + kStep : Bytes;
      for (size_t at = from; at < to; at += page) static_cast<volatile char*>(base)[at] = 0;
    }
  };
  BesideHelpers(touch, Bytes >= kFreshPagesLeast ? Helpers : 0);
}

void BesideHelpers(const std::function<void()>& Work, int Helpers) {
  std::vector<std::unique_ptr<TClosureThread>> helpers;
  for (int i = 0; i < Helpers; ++i) {
    try {
      auto t = std::make_unique<TClosureThread>(Work);
      t->Start();
      helpers.push_back(std::move(t));
    } catch (...) {
      break;  // fewer helpers: the caller does what they would have
    }
  }
  Work();
  // The helpers never wait for this thread, so a plain wait ends; the thread object's own wait
  // would serve other threads' calls to the window thread in the middle of the work.
  for (const auto& t : helpers) WaitForSingleObject(t->GetHandle(), INFINITE);
}
