/*
 * Runs commands and keeps the successful ones in a list, oldest first, which undoing searches from
 * the back. The stack owns a command from the moment it is passed in, even if it fails. The
 * delegate is told while the command is still alive.
 */
#include "engine/data/CommandStack.h"

#include <iterator>

bool QCCommandStack::Execute(QICommandBase* command)
{
    if (!command)
        return false;
    if (!command->Execute())
    {
        delete command;
        return false;
    }
    m_commands.push_back(command);
    if (m_delegate)
        m_delegate->OnCommandExecuted(command);
    return true;
}

bool QCCommandStack::Undo()
{
    for (auto it = m_commands.rbegin(); it != m_commands.rend(); ++it)
    {
        QICommandBase* command = *it;
        // A command that refuses stays in the list, so an older one may be undone before it.
        if (!command->CanUndo())
            continue;
        // The forward position stays valid whatever the command and the delegate add to the list.
        const auto position = std::next(it).base();
        command->Undo();
        if (m_delegate)
            m_delegate->OnCommandUndone(command);
        m_commands.erase(position);
        delete command;
        return true;
    }
    return false;
}

void QCCommandStack::Clear()
{
    for (QICommandBase* command : m_commands)
        delete command;
    m_commands.clear();
}
