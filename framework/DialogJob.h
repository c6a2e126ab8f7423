#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace pelmora {

// The hand-over between a dialog's job, which runs on a thread of its own, and the dialog's
// thread: the job hands over one call at a time and waits for it; the dialog's thread runs it
// when it is woken, from whatever message loop is running then.
class DialogJob {
public:
    // wake makes the dialog's thread call RunPendingCall soon; it is called from the job's
    // thread.
    explicit DialogJob(std::function<void()> wake);
    DialogJob(const DialogJob &) = delete;
    DialogJob &operator=(const DialogJob &) = delete;

    // The job's thread: runs call on the dialog's thread, waits for it, and throws what it threw.
    // On the dialog's thread itself the call runs at once.
    void Call(const std::function<void()> &call);
    // The job's thread, once the job has ended: with what it threw, or nothing.
    void Finish(std::exception_ptr error);

    // The dialog's thread: runs the call handed over, if there is one, and lets the job go on.
    void RunPendingCall();
    bool CallPending() const;
    bool Finished() const;
    std::exception_ptr Error() const;

private:
    std::function<void()> m_wake;
    const std::thread::id m_dialogThread;
    mutable std::mutex m_mutex;
    std::condition_variable m_callDone;
    const std::function<void()> *m_pending = nullptr;
    // The dialog's thread runs the call: a wake that comes meanwhile does not run it again.
    bool m_callTaken = false;
    std::exception_ptr m_callError;
    bool m_finished = false;
    std::exception_ptr m_error;
};

} // namespace pelmora
