// The browser's operating-system layer: threads with join, mutexes without an owner and named queues of
// 36-byte messages, over the platform's thread manager.
//
// The browser's tasks talk only through these queues: a task owns its queue, blocks on it and handles
// one message at a time. Everything the layer allocates comes from the default memory pool
// (browser/host/os/EMem.h), which must exist before the layer is used. Handles (threads, queue
// descriptors) are record addresses divided by 2; the pool lies in console memory, so they are positive
// ints.
//
// Results: threads and mutexes return 0 or one of the small codes below; queue calls return -1 with
// the calling thread's error number (OS_getErrno) set.
#pragma once

#include <cstdint>

#include "platform/PlatformKernel.h"
#include "platform/p32.h"

// Results of the thread and mutex calls.
constexpr int OS_EFAIL = 3;   // the platform refused
constexpr int OS_ENOMEM = 4;  // no memory for a record
constexpr int OS_EINVAL = 6;  // invalid argument, or a wait or deletion failed
constexpr int OS_EBUSY = 7;   // busy, or the wait failed

// What the queue calls return on failure (the error number tells why), and the handle lookups when
// they know no such thread.
constexpr int OS_MQ_FAILED = -1;
constexpr int OS_NO_THREAD = -1;

// Error numbers of the queue calls.
constexpr int OS_EBADF = 9;      // bad or closed descriptor
constexpr int OS_EAGAIN = 11;    // nothing to receive, or the queue is full
constexpr int OS_ENODESC = 34;   // no memory for a descriptor
constexpr int OS_EMSGSIZE = 90;  // the message is longer than the receive buffer
constexpr int OS_ENOMSG = 122;   // no memory for a message

// The sending task's id (word 0 of a message).
enum mq_TaskID : int32_t {
  MQ_UI = 1,       // host side: core and bridge
  MQ_PS = 2,       // page-loading task
  MQ_LO = 4,       // layout task
  MQ_IOM = 5,      // I/O manager
  MQ_TIMER = 9,    // timer service
  MQ_VIA_PS = 10,  // the page-loading task passes the message on to the I/O manager
};

// The unit of every queue: a header word, then words 0-7. The payload is a block of the default pool
// that the sender allocated and the receiver frees (or static data of the program image).
struct OS_mq_msg {
  uint32_t header;    // 0 from every sender
  int32_t source;     // word 0: mq_TaskID of the sender
  int32_t arg1;       // word 1
  int32_t arg2;       // word 2
  int32_t code;       // word 3: event code
  int32_t arg3;       // word 4
  int32_t arg4;       // word 5
  int32_t length;     // word 6: payload bytes
  p32<void> payload;  // word 7
};
static_assert(sizeof(OS_mq_msg) == 36);
constexpr int OS_MQ_MSG_SIZE = int(sizeof(OS_mq_msg));

// Queue open flags.
constexpr int OS_O_RDWR = 0x0002;
constexpr int OS_O_CREAT = 0x0200;
constexpr int OS_O_EXCL = 0x0800;
constexpr int OS_O_NONBLOCK = 0x4000;

struct OS_mq_attr {
  int mq_flags;    // OS_O_NONBLOCK or 0
  int mq_maxmsg;   // maximum messages (carried, not enforced)
  int mq_msgsize;  // message size (carried, not enforced)
  int mq_curmsgs;  // always reported as 0
};
constexpr OS_mq_attr OS_MQ_DEFAULT_ATTR = {0, 128, 36, 0};
constexpr OS_mq_attr OS_MQ_HOST_ATTR = {0, 64, 36, 0};
// A mailbox holds at most this many waiting messages; one more is refused with OS_EAGAIN.
constexpr int OS_MQ_MAX_WAITING = 1024;

using OS_mqd_t = int;
using OS_thread_t = int;

struct OS_thread_attr {
  int stackSize;
  int priority;
};

// A mutex: a count of the threads that hold it or wait for it, the id of the kernel semaphore the
// waiters sleep on, and the kernel thread that locked it last. A lock that finds the count at 0 takes
// the mutex without a kernel call; the others wait on the semaphore in arrival order, and an unlock
// that leaves waiters signals it once. Any thread may unlock what another locked; unlocking an unlocked
// mutex does nothing. Out-of-memory paths, which may or may not be inside a critical section, release
// through OS_mutex_unlockOwned instead.
struct OS_mutex_obj {
  SceUID sema;    // 0 before OS_mutex_init
  SceUID owner;   // the locking kernel thread while locked, else 0 (read and written atomically)
  int32_t count;  // holder and waiters (read and written atomically)
};
using OS_mutex_t = OS_mutex_obj*;

using OS_threadEntry = void* (*)(void*);

// ---- Threads

// Creates and starts a thread running entry(arg). With NULL attributes its name, stack and priority
// follow the table of known task entries (OS_thread_registerEntry) and THREAD_PRIORITY; with
// attributes it has no name. 0, OS_EFAIL or OS_ENOMEM.
int OS_thread_create(OS_thread_t* out, const OS_thread_attr* attr, OS_threadEntry entry, void* arg);
// Stores the value in the caller's record and ends the thread (from any depth): the stack is unwound,
// running the destructors of every frame on it, and only then is a joiner let go.
[[noreturn]] void OS_thread_exit(void* value);
// Waits until the thread has ended (its entry returned, or OS_thread_exit unwound its whole stack),
// removes it and gives its exit value; OS_EINVAL when the wait or the deletion fails or the handle is
// not a thread of this layer.
int OS_thread_join(OS_thread_t thread, void** value);
// The calling thread's handle; 1 for the kernel's thread 1; -1 for a thread this layer did not make.
// Takes no lock.
OS_thread_t OS_thread_self();
// Names a task entry: threads later created with NULL attributes and this entry take the name and
// stack of that row of the table (the rows are the browser's task threads, e.g. "pspBrowser-Parser").
// False for a name that is not a row.
bool OS_thread_registerEntry(const char* name, OS_threadEntry entry);
// The kernel thread of a handle (tests), or -1.
SceUID OS_thread_kernelId(OS_thread_t thread);

// ---- Mutexes

OS_mutex_t OS_mutex_create();                           // NULL on no memory
int OS_mutex_init(OS_mutex_t mutex, const void* attr);  // 0, OS_EFAIL, OS_EINVAL
void OS_mutex_delete(OS_mutex_t mutex);                 // its semaphore, then the object
int OS_mutex_lock(OS_mutex_t mutex);                    // 0, OS_EINVAL, OS_EBUSY
int OS_mutex_trylock(OS_mutex_t mutex);                 // 0, OS_EINVAL, OS_EBUSY
int OS_mutex_unlock(OS_mutex_t mutex);                  // 0, 1 (platform call failed), OS_EINVAL
// Unlocks only when the calling thread locked the mutex and still holds it: 0 unlocked, OS_EBUSY when
// another thread (or nobody) holds it, OS_EINVAL for NULL.
int OS_mutex_unlockOwned(OS_mutex_t mutex);
// Deletes the semaphore of a mutex object the caller keeps in its own record (the memory pools).
void OS_mutex_destroy(OS_mutex_obj* mutex);

// ---- Named message queues

OS_mqd_t OS_mq_open(const char* name, int flags, int mode, const OS_mq_attr* attr);
// Frees the descriptor; the last descriptor of an unlinked queue takes the queue with it.
int OS_mq_close(OS_mqd_t mqd);
// Removes the name and stops its queue: a receiver waiting on it gets an error, and every later send or
// receive through a descriptor still open fails with OS_EBADF. The queue's memory stays until its last
// descriptor is closed, as with POSIX queues.
int OS_mq_unlink(const char* name);
int OS_mq_send(OS_mqd_t mqd, const void* msg, int length, int priority);
// Copies the oldest message into the buffer and returns its length. A message longer than the buffer
// stays first in the queue and the call fails with OS_EMSGSIZE.
int OS_mq_receive(OS_mqd_t mqd, void* buffer, int size, int* priority);
int OS_mq_getattr(OS_mqd_t mqd, OS_mq_attr* attr);
// The work left to the tasks: the messages waiting in live queues plus the threads of this layer that
// handle one (from taking it to their next blocking receive). 0 when every task waits for a message and
// none is on its way; the picture tool waits for that.
int OS_mq_pendingWork();
int OS_mq_setattr(OS_mqd_t mqd, const OS_mq_attr* attr, OS_mq_attr* old);

// The calling thread's error number of the last failed queue call.
int OS_getErrno();
