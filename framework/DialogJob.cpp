// A dialog's work off its thread, the same on every toolkit: the job's thread, the hand-over of
// calls to the dialog's thread, and the dialog's input held back meanwhile. The toolkit wakes
// its thread, runs its messages and blocks or lets through the dialog's input.
#include "framework/DialogJob.h"

#include "framework/Dialog.h"

#include <utility>

namespace pelmora {

DialogJob::DialogJob(std::function<void()> wake)
    : m_wake(std::move(wake)), m_dialogThread(std::this_thread::get_id()) {}

void DialogJob::Call(const std::function<void()> &call) {
    if (std::this_thread::get_id() == m_dialogThread) {
        call();
        return;
    }
    std::unique_lock lock(m_mutex);
    m_pending = &call;
    m_callError = nullptr;
    lock.unlock();
    m_wake();
    lock.lock();
    m_callDone.wait(lock, [this] { return m_pending == nullptr; });
    if (m_callError) {
        std::rethrow_exception(std::exchange(m_callError, nullptr));
    }
}

void DialogJob::Finish(std::exception_ptr error) {
    {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
        m_error = std::move(error);
    }
    m_wake();
}

void DialogJob::RunPendingCall() {
    std::unique_lock lock(m_mutex);
    const std::function<void()> *call = m_pending;
    if (call == nullptr || m_callTaken) {
        return;
    }
    m_callTaken = true;
    // The call may run a message loop of its own (a message box): nothing is held meanwhile.
    lock.unlock();
    std::exception_ptr error;
    try {
        (*call)();
    } catch (...) {
        error = std::current_exception();
    }
    lock.lock();
    m_callError = std::move(error);
    m_pending = nullptr;
    m_callTaken = false;
    m_callDone.notify_one();
}

bool DialogJob::CallPending() const {
    const std::lock_guard lock(m_mutex);
    return m_pending != nullptr && !m_callTaken;
}

bool DialogJob::Finished() const {
    const std::lock_guard lock(m_mutex);
    return m_finished;
}

std::exception_ptr DialogJob::Error() const {
    const std::lock_guard lock(m_mutex);
    return m_error;
}

void CDialog::RunJob(const std::function<void()> &job) {
    DialogJob state([this] { WakeForJobCall(); });
    m_job = &state;
    EnableJobInput(false);
    std::thread worker;
    try {
        worker = std::thread([&state, &job] {
            std::exception_ptr error;
            try {
                job();
            } catch (...) {
                error = std::current_exception();
            }
            state.Finish(error);
        });
    } catch (...) {
        EnableJobInput(true);
        m_job = nullptr;
        throw;
    }
    RunMessagesUntilJobEnds();
    worker.join();
    EnableJobInput(true);
    m_job = nullptr;
    if (std::exchange(m_bCloseAfterJob, false)) {
        OnCommand(IDCANCEL, BN_CLICKED);
    }
    if (state.Error()) {
        std::rethrow_exception(state.Error());
    }
}

void CDialog::CallWindowThread(const std::function<void()> &call) {
    if (m_job == nullptr) {
        call();
        return;
    }
    m_job->Call(call);
}

void CDialog::RunPendingJobCall() {
    if (m_job == nullptr || !m_job->CallPending()) {
        return;
    }
    // The dialog takes input during the call as the call decides: a message box disables its
    // owner while it is shown, and gives it back the activation and focus when it closes.
    EnableJobInput(true);
    m_job->RunPendingCall();
    EnableJobInput(false);
}

} // namespace pelmora
