#pragma once

namespace pelmora {

// The counted busy cursor: shown while more begins than ends have come; the begin that raises
// the count from 0 keeps the cursor in force before, which comes back when it falls to 0. An
// end too many leaves the count at 0.
class WaitCursor {
public:
    WaitCursor() = default;
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

    // 1 begins, -1 ends.
    void Change(int nCode);
    int Count() const { return m_nWaitCursorCount; }

private:
    int m_nWaitCursorCount = 0;
};

} // namespace pelmora
