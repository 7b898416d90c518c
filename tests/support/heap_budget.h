// A heap budget of 1000 bytes above what is in use, for the heap's tests
// in the run-time core and in a program run: the blocks a test keeps in
// Kept (600 bytes each) are given back after it.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>

#include "platform/base/heap.h"

inline void* Kept[2];

class HeapTest : public testing::Test {
 protected:
  void SetUp() override {
    Kept[0] = Kept[1] = nullptr;
    base_ = HeapInUse();
    SetHeapBudget(base_ + 1000);
  }
  void TearDown() override {
    HeapRelease(Kept[0], 600);
    HeapRelease(Kept[1], 600);
  }
  std::size_t base_ = 0;
};
