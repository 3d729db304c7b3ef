// Threads, mutexes and named message queues over the platform's thread manager (see OSTask.h).
#include "browser/host/os/OSTask.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "browser/host/api/CoreConfig.h"
#include "browser/host/os/EMem.h"
#include "platform/PlatformLog.h"

namespace {

thread_local int tErrno = 0;

int Fail(int err) {
  tErrno = err;
  return OS_MQ_FAILED;
}

// ---- Threads

constexpr unsigned kThreadAttr = 0x204000;  // vector unit allowed, stack cleared

struct TaskRow {
  const char* name;
  int stack;
  OS_threadEntry entry;
};
// The browser's task threads, chosen by entry function; any other entry is "pspBrowser-Unknown".
TaskRow gTasks[] = {
    {"pspBrowser-Parser", 0x4000, nullptr},     {"pspBrowser-Layout", 0x4000, nullptr},
    {"pspBrowser-JavaScript", 0x4000, nullptr}, {"pspBrowser-IOM", 0x4000, nullptr},
    {"pspBrowser-Timer", 0x1000, nullptr},      {"pspBrowser-Message", 0x1000, nullptr},
};
constexpr TaskRow kUnknownTask = {"pspBrowser-Unknown", 0x8000, nullptr};
std::mutex gTasksGuard;  // the entry table only; taken and released on one thread

struct ThreadRecord {
  SceUID thid;
  const char* name;
  int stack;
  SceUID joinSema;
  void* exitValue;
  ThreadRecord* next;
};

struct StartBlock {
  OS_threadEntry entry;
  void* arg;
  ThreadRecord* record;
};

ThreadRecord* gThreads = nullptr;
OS_mutex_t gThreadsMutex = nullptr;
std::mutex gLayerGuard;  // creation and deletion of the layer's global mutexes and the name list

// The record of the calling thread when this layer made it: known without a lock, so that the pool's
// out-of-memory path can find the caller's hook while it holds the layer's own locks.
thread_local ThreadRecord* tSelf = nullptr;

// The work the tasks have, in one count so that every reading of it is a moment's: the messages waiting
// in live queues, and the threads of this layer that took a message and have not come back to a blocking
// receive since. A message that such a thread takes hands its unit to the thread; a message taken by a
// thread already at work, or by one this layer did not make, leaves the count.
std::atomic<int> gWork{0};
thread_local bool tHandling = false;

// Accounts for a message the calling thread took off a queue.
void TakeWork() {
  if (tSelf && !tHandling)
    tHandling = true;
  else
    gWork.fetch_sub(1, std::memory_order_acq_rel);
}
void EndHandling() {
  if (!tHandling) return;
  tHandling = false;
  gWork.fetch_sub(1, std::memory_order_acq_rel);
}
// A thread that ends (or unwinds) while handling a message has no more work.
struct HandlingEnd {
  ~HandlingEnd() { EndHandling(); }
};

OS_thread_t HandleOf(const void* record) { return OS_thread_t(reinterpret_cast<uintptr_t>(record) / 2); }
template <class T>
T* RecordOf(int handle) {
  return handle > 0 ? reinterpret_cast<T*>(uintptr_t(handle) * 2) : nullptr;
}

// Lets a joiner go once everything on the thread's stack is gone: when the entry returns, and at the
// end of the unwinding of OS_thread_exit, after the destructors of every frame above this one ran.
struct JoinSignal {
  ThreadRecord* record;
  ~JoinSignal() { sceKernelSignalSema(record->joinSema, 1); }
};

int ThreadStart(SceSize, void* argp) {
  StartBlock b;
  std::memcpy(&b, argp, sizeof b);
  tSelf = b.record;
  JoinSignal join{b.record};
  HandlingEnd handling;
  b.record->exitValue = b.entry(b.arg);
  return 0;
}

bool ListHas(ThreadRecord* rec) {
  for (ThreadRecord* r = gThreads; r; r = r->next)
    if (r == rec) return true;
  return false;
}

// ---- Queues

constexpr uint32_t kDescMagic = 0x98765432u;

struct QueuedMsg {
  QueuedMsg* next;
  int priority;
  int length;
  // then the copied bytes
};

// A mailbox lives while its name or a descriptor refers to it. Unlinking stops it: its semaphore is
// deleted (a receiver waiting on it gets an error), and sends and receives through the descriptors
// still open fail; the last close frees it.
struct Mailbox {
  SceUID sema;  // its count: the messages that may be taken
  int attr[2];
  int count;
  QueuedMsg* first;
  QueuedMsg* last;
  int opens;    // descriptors open on it
  int stopped;  // 1 once its name was unlinked
};

struct QueueName {
  char* name;  // the text follows the node
  Mailbox* mailbox;
  QueueName* next;
};

struct Descriptor {
  uint32_t magic;
  Mailbox* mailbox;
  int flags;  // OS_O_NONBLOCK or 0
  int reserved1;
  int maxmsg;
  int msgsize;
  int reserved2;
};

QueueName* gNames = nullptr;
OS_mutex_t gMailboxMutex = nullptr;
int gMailboxes = 0;

Mailbox* NewMailbox() {
  auto* m = static_cast<Mailbox*>(E_calloc(nullptr, sizeof(Mailbox)));
  if (!m) return nullptr;
  m->sema = sceKernelCreateSema("pspBrowser-mailbox", 0, 0, OS_MQ_MAX_WAITING, nullptr);
  if (m->sema < 0) {
    E_free(nullptr, m);
    return nullptr;
  }
  if (gMailboxes == 0) {
    gMailboxMutex = OS_mutex_create();
    if (!gMailboxMutex || OS_mutex_init(gMailboxMutex, nullptr) != 0) {
      OS_mutex_delete(gMailboxMutex);
      gMailboxMutex = nullptr;
      sceKernelDeleteSema(m->sema);
      E_free(nullptr, m);
      return nullptr;
    }
  }
  gMailboxes++;
  return m;
}

// Frees a mailbox (stopped already, or never used) with the messages still waiting in it.
void FreeMailbox(Mailbox* m) {
  for (QueuedMsg* q = m->first; q;) {
    QueuedMsg* next = q->next;
    E_free(nullptr, q);
    q = next;
  }
  E_free(nullptr, m);
  if (--gMailboxes == 0) {
    OS_mutex_delete(gMailboxMutex);
    gMailboxMutex = nullptr;
  }
}

// Stops the mailbox of an unlinked name; false when its semaphore cannot be deleted (it then runs on).
bool StopMailbox(Mailbox* m) {
  OS_mutex_lock(gMailboxMutex);
  const bool deleted = sceKernelDeleteSema(m->sema) == 0;
  if (deleted) {
    __atomic_store_n(&m->stopped, 1, __ATOMIC_RELEASE);
    gWork.fetch_sub(m->count, std::memory_order_acq_rel);  // nobody takes them any more
  }
  OS_mutex_unlock(gMailboxMutex);
  return deleted;
}

Descriptor* DescOf(OS_mqd_t mqd) {
  // a closed descriptor's block went back to the pool: only a used block is read
  auto* d = RecordOf<Descriptor>(mqd);
  if (!d || E_blockPayload(nullptr, d) < int(sizeof *d)) return nullptr;
  return d->magic == kDescMagic ? d : nullptr;
}

}  // namespace

int OS_getErrno() { return tErrno; }

// ---- Threads

bool OS_thread_registerEntry(const char* name, OS_threadEntry entry) {
  std::lock_guard<std::mutex> lk(gTasksGuard);
  for (TaskRow& row : gTasks) {
    if (std::strcmp(row.name, name) == 0) {
      row.entry = entry;
      return true;
    }
  }
  return false;
}

int OS_thread_create(OS_thread_t* out, const OS_thread_attr* attr, OS_threadEntry entry, void* arg) {
  if (!entry) return OS_EFAIL;
  const char* name = "";
  int stack = kUnknownTask.stack;
  int priority = core_config ? core_config->threadPriority : CONFIG_DEFAULT_THREAD_PRIORITY;
  if (attr) {
    stack = attr->stackSize;
    priority = attr->priority;
  } else {
    TaskRow row = kUnknownTask;
    std::lock_guard<std::mutex> lk(gTasksGuard);
    for (const TaskRow& r : gTasks)
      if (r.entry == entry) row = r;
    name = row.name;
    stack = row.stack;
  }
  auto* rec = static_cast<ThreadRecord*>(E_calloc(nullptr, sizeof(ThreadRecord)));
  if (!rec) return OS_ENOMEM;
  const SceUID thid = sceKernelCreateThread(name, ThreadStart, priority, stack, kThreadAttr, nullptr);
  if (thid < 0) {
    E_free(nullptr, rec);
    return OS_EFAIL;
  }
  const SceUID join = sceKernelCreateSema("pspBrowser-thread", 0, 0, 1, nullptr);
  if (join < 0) {
    sceKernelDeleteThread(thid);
    E_free(nullptr, rec);
    return OS_EFAIL;
  }
  rec->thid = thid;
  rec->name = name;
  rec->stack = stack;
  rec->joinSema = join;
  {
    std::lock_guard<std::mutex> lk(gLayerGuard);
    if (!gThreadsMutex) {
      gThreadsMutex = OS_mutex_create();
      if (!gThreadsMutex || OS_mutex_init(gThreadsMutex, nullptr) != 0) {
        OS_mutex_delete(gThreadsMutex);
        gThreadsMutex = nullptr;
        sceKernelDeleteSema(join);
        sceKernelDeleteThread(thid);
        E_free(nullptr, rec);
        return OS_EFAIL;
      }
    }
    OS_mutex_lock(gThreadsMutex);
    ThreadRecord** tail = &gThreads;
    while (*tail) tail = &(*tail)->next;
    *tail = rec;
    OS_mutex_unlock(gThreadsMutex);
  }
  // the record is listed before the thread runs, so OS_thread_self finds it at once
  StartBlock block{entry, arg, rec};
  if (sceKernelStartThread(thid, sizeof block, &block) != 0) {
    std::lock_guard<std::mutex> lk(gLayerGuard);
    OS_mutex_lock(gThreadsMutex);
    for (ThreadRecord** r = &gThreads; *r; r = &(*r)->next) {
      if (*r == rec) {
        *r = rec->next;
        break;
      }
    }
    OS_mutex_unlock(gThreadsMutex);
    sceKernelDeleteSema(join);
    sceKernelDeleteThread(thid);
    E_free(nullptr, rec);
    return OS_EFAIL;
  }
  if (out) *out = HandleOf(rec);
  return 0;
}

void OS_thread_exit(void* value) {
  // The joiner is let go at the end of the unwinding (ThreadStart), once every frame is gone.
  if (ThreadRecord* rec = tSelf) rec->exitValue = value;
  sceKernelExitThread(0);
}

int OS_thread_join(OS_thread_t thread, void** value) {
  auto* rec = RecordOf<ThreadRecord>(thread);
  {
    std::lock_guard<std::mutex> lk(gLayerGuard);
    bool known = false;
    if (gThreadsMutex && rec) {
      OS_mutex_lock(gThreadsMutex);
      known = ListHas(rec);
      OS_mutex_unlock(gThreadsMutex);
    }
    if (!known) return OS_EINVAL;
  }
  if (sceKernelWaitSema(rec->joinSema, 1, nullptr) != 0) return OS_EINVAL;
  // the signal comes at the very end of the thread's stack; the kernel thread ends right after it
  sceKernelWaitThreadEnd(rec->thid, nullptr);
  if (sceKernelDeleteThread(rec->thid) != 0 || sceKernelDeleteSema(rec->joinSema) != 0) return OS_EINVAL;
  if (value) *value = rec->exitValue;
  std::lock_guard<std::mutex> lk(gLayerGuard);
  OS_mutex_lock(gThreadsMutex);
  for (ThreadRecord** r = &gThreads; *r; r = &(*r)->next) {
    if (*r == rec) {
      *r = rec->next;
      break;
    }
  }
  const bool empty = gThreads == nullptr;
  OS_mutex_unlock(gThreadsMutex);
  if (empty) {
    OS_mutex_delete(gThreadsMutex);
    gThreadsMutex = nullptr;
  }
  E_free(nullptr, rec);
  return 0;
}

OS_thread_t OS_thread_self() {
  if (ThreadRecord* rec = tSelf) return HandleOf(rec);
  // a thread this layer did not make has no record
  return sceKernelGetThreadId() == 1 ? 1 : OS_NO_THREAD;
}

SceUID OS_thread_kernelId(OS_thread_t thread) {
  auto* rec = RecordOf<ThreadRecord>(thread);
  std::lock_guard<std::mutex> lk(gLayerGuard);
  if (!rec || !gThreadsMutex) return OS_NO_THREAD;
  OS_mutex_lock(gThreadsMutex);
  const bool known = ListHas(rec);
  OS_mutex_unlock(gThreadsMutex);
  return known ? rec->thid : OS_NO_THREAD;
}

// ---- Mutexes

OS_mutex_t OS_mutex_create() { return static_cast<OS_mutex_t>(E_calloc(nullptr, sizeof(OS_mutex_obj))); }

namespace {

// The kernel semaphore holds no count while nobody waits: each unlock that leaves a waiter gives it one.
constexpr int kMutexMaxWaiters = 0x7FFFFFFF;

// The calling thread's kernel id, asked of the kernel once per thread.
SceUID SelfId() {
  thread_local SceUID self = 0;
  if (!self) self = sceKernelGetThreadId();
  return self;
}

}  // namespace

int OS_mutex_init(OS_mutex_t mutex, const void*) {
  if (!mutex) return OS_EINVAL;
  const SceUID s = sceKernelCreateSema("pspBrowser-mutex", 0, 0, kMutexMaxWaiters, nullptr);
  if (s < 0) return OS_EFAIL;
  mutex->sema = s;
  __atomic_store_n(&mutex->owner, 0, __ATOMIC_RELAXED);
  __atomic_store_n(&mutex->count, 0, __ATOMIC_RELEASE);
  return 0;
}

void OS_mutex_destroy(OS_mutex_obj* mutex) {
  if (mutex && mutex->sema > 0) sceKernelDeleteSema(mutex->sema);
  if (mutex) mutex->sema = 0;
}

void OS_mutex_delete(OS_mutex_t mutex) {
  if (!mutex) return;
  OS_mutex_destroy(mutex);
  E_free(nullptr, mutex);
}

int OS_mutex_lock(OS_mutex_t mutex) {
  if (!mutex) return OS_EINVAL;
  if (mutex->sema <= 0) return OS_EBUSY;
  if (__atomic_fetch_add(&mutex->count, 1, __ATOMIC_ACQUIRE) > 0 && sceKernelWaitSema(mutex->sema, 1, nullptr) != 0) {
    // the semaphore went away while this thread waited: it no longer counts as a waiter
    __atomic_fetch_sub(&mutex->count, 1, __ATOMIC_RELAXED);
    return OS_EBUSY;
  }
  __atomic_store_n(&mutex->owner, SelfId(), __ATOMIC_RELAXED);
  return 0;
}

int OS_mutex_trylock(OS_mutex_t mutex) {
  if (!mutex) return OS_EINVAL;
  if (mutex->sema <= 0) return OS_EBUSY;
  int32_t free = 0;
  if (!__atomic_compare_exchange_n(&mutex->count, &free, 1, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED)) return OS_EBUSY;
  __atomic_store_n(&mutex->owner, SelfId(), __ATOMIC_RELAXED);
  return 0;
}

int OS_mutex_unlockOwned(OS_mutex_t mutex) {
  if (!mutex) return OS_EINVAL;
  // Only the holder itself can find its own id here: another thread's lock or unlock never writes it.
  if (__atomic_load_n(&mutex->owner, __ATOMIC_RELAXED) != SelfId()) return OS_EBUSY;
  return OS_mutex_unlock(mutex) == 0 ? 0 : OS_EBUSY;
}

int OS_mutex_unlock(OS_mutex_t mutex) {
  if (!mutex) return OS_EINVAL;
  int32_t count = __atomic_load_n(&mutex->count, __ATOMIC_RELAXED);
  if (count <= 0) return 0;  // not locked: nothing to do
  __atomic_store_n(&mutex->owner, 0, __ATOMIC_RELAXED);
  do {
    if (count <= 0) return 0;
  } while (!__atomic_compare_exchange_n(&mutex->count, &count, count - 1, true, __ATOMIC_RELEASE, __ATOMIC_RELAXED));
  // the first waiter takes the mutex over
  if (count > 1 && sceKernelSignalSema(mutex->sema, 1) != 0) return 1;
  return 0;
}

// ---- Queues

OS_mqd_t OS_mq_open(const char* name, int flags, int, const OS_mq_attr* attr) {
  if (!name) return Fail(OS_EBADF);
  const int nonblock = flags & OS_O_NONBLOCK;
  flags &= ~OS_O_NONBLOCK;
  std::lock_guard<std::mutex> lk(gLayerGuard);
  QueueName* node = nullptr;
  for (QueueName* n = gNames; n; n = n->next)
    if (std::strcmp(n->name, name) == 0) node = n;
  const bool create = flags & OS_O_CREAT;
  if (!node && !create) return Fail(OS_EBADF);
  if (node && create && (flags & OS_O_EXCL)) return Fail(OS_EAGAIN);
  OS_mq_attr a = OS_MQ_DEFAULT_ATTR;
  if (create && attr) {
    if (attr->mq_maxmsg <= 0 || attr->mq_msgsize <= 0) return Fail(OS_EBADF);
    a = *attr;
  }
  QueueName* made = nullptr;
  if (!node) {
    const size_t len = std::strlen(name);
    made = static_cast<QueueName*>(E_calloc(nullptr, sizeof(QueueName) + len + 1));
    if (!made) return Fail(OS_ENODESC);
    made->name = reinterpret_cast<char*>(made + 1);
    std::memcpy(made->name, name, len + 1);
    made->mailbox = NewMailbox();
    if (!made->mailbox) {
      E_free(nullptr, made);
      return Fail(OS_ENODESC);
    }
    made->next = gNames;
    gNames = made;
    node = made;
  }
  auto* d = static_cast<Descriptor*>(E_calloc(nullptr, sizeof(Descriptor)));
  if (!d) {
    if (made) {
      gNames = made->next;
      sceKernelDeleteSema(made->mailbox->sema);
      FreeMailbox(made->mailbox);
      E_free(nullptr, made);
    }
    return Fail(OS_ENODESC);
  }
  *d = Descriptor{kDescMagic, node->mailbox, nonblock, 0, a.mq_maxmsg, a.mq_msgsize, 0};
  node->mailbox->opens++;
  return OS_mqd_t(reinterpret_cast<uintptr_t>(d) / 2);
}

int OS_mq_close(OS_mqd_t mqd) {
  std::lock_guard<std::mutex> lk(gLayerGuard);
  Descriptor* d = DescOf(mqd);
  if (!d) return Fail(OS_EBADF);
  Mailbox* m = d->mailbox;
  d->magic = 0;
  E_free(nullptr, d);
  if (--m->opens == 0 && m->stopped) FreeMailbox(m);
  return 0;
}

int OS_mq_unlink(const char* name) {
  if (!name) return OS_MQ_FAILED;
  std::lock_guard<std::mutex> lk(gLayerGuard);
  for (QueueName** n = &gNames; *n; n = &(*n)->next) {
    if (std::strcmp((*n)->name, name) != 0) continue;
    QueueName* node = *n;
    Mailbox* m = node->mailbox;
    if (!StopMailbox(m)) return OS_MQ_FAILED;
    *n = node->next;
    E_free(nullptr, node);
    // descriptors still open keep it until the last is closed
    if (m->opens == 0) FreeMailbox(m);
    return 0;
  }
  return OS_MQ_FAILED;
}

int OS_mq_send(OS_mqd_t mqd, const void* msg, int length, int priority) {
  Descriptor* d = DescOf(mqd);
  if (!d) return Fail(OS_EBADF);
  if (length < 0 || (length > 0 && !msg)) return Fail(OS_EBADF);
  auto* q = static_cast<QueuedMsg*>(E_malloc(nullptr, sizeof(QueuedMsg) + size_t(length)));
  if (!q) return Fail(OS_ENOMSG);
  q->next = nullptr;
  q->priority = priority;
  q->length = length;
  if (length) std::memcpy(q + 1, msg, size_t(length));
  Mailbox* m = d->mailbox;
  OS_mutex_lock(gMailboxMutex);
  if (m->stopped) {
    OS_mutex_unlock(gMailboxMutex);
    E_free(nullptr, q);
    return Fail(OS_EBADF);
  }
  if (m->last)
    m->last->next = q;
  else
    m->first = q;
  m->last = q;
  m->count++;
  gWork.fetch_add(1, std::memory_order_acq_rel);
  const int r = sceKernelSignalSema(m->sema, 1);
  if (r != 0) {
    // full: the message comes off the end again
    QueuedMsg* prev = nullptr;
    for (QueuedMsg* it = m->first; it != q; it = it->next) prev = it;
    if (prev)
      prev->next = nullptr;
    else
      m->first = nullptr;
    m->last = prev;
    m->count--;
    gWork.fetch_sub(1, std::memory_order_acq_rel);
  }
  OS_mutex_unlock(gMailboxMutex);
  if (r != 0) {
    E_free(nullptr, q);
    return Fail(OS_EAGAIN);
  }
  return 0;
}

int OS_mq_receive(OS_mqd_t mqd, void* buffer, int size, int* priority) {
  Descriptor* d = DescOf(mqd);
  if (!d) return Fail(OS_EBADF);
  Mailbox* m = d->mailbox;
  if (__atomic_load_n(&m->stopped, __ATOMIC_ACQUIRE)) return Fail(OS_EBADF);
  const bool blocking = !(d->flags & OS_O_NONBLOCK);
  if (blocking) EndHandling();  // waiting for the next message: the last one is done
  // a semaphore deleted meanwhile (the queue stopped) fails the wait
  const int w = blocking ? sceKernelWaitSema(m->sema, 1, nullptr) : sceKernelPollSema(m->sema, 1);
  if (w != 0) return Fail(__atomic_load_n(&m->stopped, __ATOMIC_ACQUIRE) ? OS_EBADF : OS_EAGAIN);
  OS_mutex_lock(gMailboxMutex);
  if (m->stopped) {
    // stopped after the wait: its messages already left the work count, and nobody takes them
    OS_mutex_unlock(gMailboxMutex);
    return Fail(OS_EBADF);
  }
  QueuedMsg* q = m->first;
  if (q->length > size || (q->length > 0 && !buffer)) {
    // too long for the buffer: it stays first, and its count goes back
    sceKernelSignalSema(m->sema, 1);
    OS_mutex_unlock(gMailboxMutex);
    return Fail(OS_EMSGSIZE);
  }
  m->first = q->next;
  if (!m->first) m->last = nullptr;
  m->count--;
  TakeWork();
  OS_mutex_unlock(gMailboxMutex);
  if (q->length) std::memcpy(buffer, q + 1, size_t(q->length));
  if (priority) *priority = q->priority;
  const int length = q->length;
  E_free(nullptr, q);
  return length;
}

int OS_mq_pendingWork() { return gWork.load(std::memory_order_acquire); }

int OS_mq_getattr(OS_mqd_t mqd, OS_mq_attr* attr) {
  Descriptor* d = DescOf(mqd);
  if (!d || !attr) return Fail(OS_EBADF);
  *attr = OS_mq_attr{d->flags, d->maxmsg, d->msgsize, 0};
  return 0;
}

int OS_mq_setattr(OS_mqd_t mqd, const OS_mq_attr* attr, OS_mq_attr* old) {
  Descriptor* d = DescOf(mqd);
  if (!d || !attr) return Fail(OS_EBADF);
  if (old) *old = OS_mq_attr{d->flags, d->maxmsg, d->msgsize, 0};
  d->flags = attr->mq_flags & OS_O_NONBLOCK;
  return 0;
}
