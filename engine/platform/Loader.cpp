#include "engine/platform/Loader.h"

namespace QEN
{
QC_LOADER::QC_LOADER(Procedure procedure) : m_procedure(procedure) {}

QC_LOADER::~QC_LOADER()
{
    // Stop and join: the procedure may still read this object. A thread that never ran keeps its record.
    if (m_thread)
        m_thread->Terminate();
}

int32_t QC_LOADER::RunProcedure(void* loader)
{
    auto* self = static_cast<QC_LOADER*>(loader);
    return self->m_procedure ? self->m_procedure(self) : 0;
}

QCThread* QC_LOADER::Start()
{
    m_thread = QCThread::Create(&RunProcedure, this);
    return m_thread;
}

bool QC_LOADER::IsDone() const
{
    return static_cast<uint32_t>(GetProgress()) >= 100u;
}

int32_t QC_LOADER::GetThreadExitCode() const
{
    return m_thread ? static_cast<int32_t>(m_thread->GetExitCode()) : 0;
}
} // namespace QEN
