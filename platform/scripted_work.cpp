/*
 * Records each new step and change of percentage, then asks for cancellation at the chosen point.
 */
#include "platform/scripted_work.h"

void ScriptedWork::update()
{
    if (step() > m_record.steps.size()) {
        m_record.steps.append(caption());
        m_record.cancelOffered.append(cancelOffered());
    }
    if (m_record.percents.isEmpty() || m_record.percents.last() != percent())
        m_record.percents.append(percent());
    if (m_cancelAt.step > 0 && m_cancelAt.step == step() && done() >= m_cancelAt.atDone) {
        // Zeroed before the request, so that this condition cannot hold a second time.
        m_cancelAt.step = 0;
        requestCancel();
        m_record.cancelled = cancelled();
    }
}
