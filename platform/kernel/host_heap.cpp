#include "platform/kernel/host_heap.h"

namespace platform {
namespace {

// Constant-initialised, so the allocation operators may read it before any constructor runs.
constinit thread_local bool tlsHostHeap = false;

}  // namespace

bool hostHeap() { return tlsHostHeap; }

HostHeapScope::HostHeapScope(bool host) : saved_(tlsHostHeap) { tlsHostHeap = host; }

HostHeapScope::~HostHeapScope() { tlsHostHeap = saved_; }

}  // namespace platform
