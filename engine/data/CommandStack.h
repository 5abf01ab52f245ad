#pragma once
// The undo history: runs commands, keeps those that succeeded and takes back the newest undoable one.

#include <list>
#include <string>

// An undoable move; the stack owns and deletes it.
class QICommandBase
{
public:
    explicit QICommandBase(const char* name) : m_name(name ? name : "") {}
    virtual ~QICommandBase() = default;
    QICommandBase(const QICommandBase&) = delete;
    QICommandBase& operator=(const QICommandBase&) = delete;

    // True when the move was done.
    virtual bool Execute() = 0;
    virtual void Undo() = 0;
    virtual bool CanUndo() = 0;

    const std::string& GetName() const { return m_name; }

private:
    std::string m_name;
};

// Told after each kept execution and each undo.
class QICommandDelegate
{
public:
    virtual ~QICommandDelegate() = default;
    virtual void OnCommandExecuted(QICommandBase* command) = 0;
    // The command is deleted right after this returns.
    virtual void OnCommandUndone(QICommandBase* command) = 0;
};

class QCCommandStack
{
public:
    QCCommandStack() = default;
    QCCommandStack(const QCCommandStack&) = delete;
    QCCommandStack& operator=(const QCCommandStack&) = delete;
    ~QCCommandStack() { Clear(); }

    void SetDelegate(QICommandDelegate* delegate) { m_delegate = delegate; }

    // Takes ownership; a command that fails is deleted at once and not kept.
    bool Execute(QICommandBase* command);
    // Takes back and deletes the newest command that can be undone.
    bool Undo();
    // Deletes every command without undoing it or telling the delegate.
    void Clear();

    // Oldest first.
    const std::list<QICommandBase*>& GetCommands() const { return m_commands; }

private:
    std::list<QICommandBase*> m_commands;
    QICommandDelegate* m_delegate = nullptr;
};
