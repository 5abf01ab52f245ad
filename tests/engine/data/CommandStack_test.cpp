/*
 * These tests pin down what a command stack does with the commands handed to it: who deletes them,
 * in what order they are undone, and when the delegate hears of it. Fake commands and a fake
 * delegate write to one shared log, so one comparison checks both the calls and their order,
 * deletions included. The log is cleared between arranging and acting, leaving just the entries of
 * the step under test. Commands come from plain new and are never deleted here, since the stack
 * takes them over.
 */
#include "engine/data/CommandStack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Log = std::vector<std::string>;

// Logs "exec X", "undo X" and "delete X".
class FakeCommand : public QICommandBase
{
public:
    FakeCommand(const char* name, Log& log, bool succeeds = true, bool undoable = true)
        : QICommandBase(name), m_log(log), m_succeeds(succeeds), m_undoable(undoable)
    {
    }
    // The entry makes the moment of deletion visible, so the log has to outlive every command that
    // refers to it.
    ~FakeCommand() override { m_log.push_back("delete " + GetName()); }

    bool Execute() override
    {
        m_log.push_back("exec " + GetName());
        return m_succeeds;
    }
    void Undo() override { m_log.push_back("undo " + GetName()); }
    bool CanUndo() override { return m_undoable; }

private:
    Log& m_log;
    bool m_succeeds;
    bool m_undoable;
};

class LogDelegate : public QICommandDelegate
{
public:
    explicit LogDelegate(Log& log) : m_log(log) {}
    void OnCommandExecuted(QICommandBase* command) override { m_log.push_back("executed " + command->GetName()); }
    void OnCommandUndone(QICommandBase* command) override { m_log.push_back("undone " + command->GetName()); }

private:
    Log& m_log;
};

std::vector<std::string> Names(const QCCommandStack& stack)
{
    std::vector<std::string> names;
    for (const QICommandBase* command : stack.GetCommands())
        names.push_back(command->GetName());
    return names;
}

struct StackFixture : ::testing::Test
{
    // Declared before the stack and so destroyed after it: commands still held at the end of a
    // test write their "delete" entries to a live log.
    Log log;
    LogDelegate delegate{log};
    QCCommandStack stack;
    StackFixture() { stack.SetDelegate(&delegate); }
};

TEST_F(StackFixture, KeepsSucceededCommandsAndDeletesFailedOnes)
{
    EXPECT_FALSE(stack.Execute(nullptr));
    EXPECT_TRUE(stack.Execute(new FakeCommand("remove_pair", log)));
    EXPECT_FALSE(stack.Execute(new FakeCommand("joker_use", log, false)));
    // A failed command is deleted at once and the delegate is not told, hence no "executed
    // joker_use".
    EXPECT_EQ((Log{"exec remove_pair", "executed remove_pair", "exec joker_use", "delete joker_use"}), log);
    EXPECT_EQ((std::vector<std::string>{"remove_pair"}), Names(stack));
}

TEST_F(StackFixture, UndoesNewestFirstUntilEmpty)
{
    for (const char* name : {"A", "B", "C"})
        ASSERT_TRUE(stack.Execute(new FakeCommand(name, log)));
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), Names(stack));
    log.clear();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(stack.Undo());
    EXPECT_FALSE(stack.Undo());
    // For each command the delegate hears of the undo before the deletion, so the pointer it
    // receives is still valid.
    EXPECT_EQ(
        (Log{"undo C", "undone C", "delete C", "undo B", "undone B", "delete B", "undo A", "undone A", "delete A"}),
        log);
    EXPECT_TRUE(stack.GetCommands().empty());
}

TEST_F(StackFixture, UndoSkipsNewerCommandsThatCannotBeUndone)
{
    struct Case
    {
        const char* name;
        std::vector<bool> undoable; // oldest first
        bool undone;
        Log expectedLog;
        std::vector<std::string> left;
    };
    // In "middle can", c2 refuses, so c1 is undone and removed from between its neighbours,
    // leaving c0 and c2 in order. With none willing, Undo returns false and the stack is
    // unchanged.
    const Case cases[] = {
        {"newest cannot", {true, false}, true, {"undo c0", "undone c0", "delete c0"}, {"c1"}},
        {"middle can", {false, true, false}, true, {"undo c1", "undone c1", "delete c1"}, {"c0", "c2"}},
        {"none can", {false, false}, false, {}, {"c0", "c1"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        QCCommandStack local;
        local.SetDelegate(&delegate);
        for (size_t i = 0; i < test.undoable.size(); ++i)
        {
            const std::string name = "c" + std::to_string(i);
            ASSERT_TRUE(local.Execute(new FakeCommand(name.c_str(), log, true, test.undoable[i])));
        }
        // Also drops the "delete" entries written when the previous case's stack was destroyed.
        log.clear();
        EXPECT_EQ(test.undone, local.Undo());
        EXPECT_EQ(test.expectedLog, log);
        EXPECT_EQ(test.left, Names(local));
        log.clear();
    }
}

TEST_F(StackFixture, ClearAndDestructionDeleteWithoutUndoing)
{
    stack.Execute(new FakeCommand("A", log));
    stack.Execute(new FakeCommand("B", log));
    log.clear();
    stack.Clear();
    EXPECT_EQ((Log{"delete A", "delete B"}), log);
    EXPECT_TRUE(stack.GetCommands().empty());
    EXPECT_FALSE(stack.Undo());

    // The delegate stays set after clearing.
    log.clear();
    stack.Execute(new FakeCommand("C", log));
    EXPECT_EQ((Log{"exec C", "executed C"}), log);

    log.clear();
    {
        // This stack has no delegate, which is why "executed D" is missing from the expected log.
        QCCommandStack owner;
        owner.Execute(new FakeCommand("D", log));
    }
    EXPECT_EQ((Log{"exec D", "delete D"}), log);
}
} // namespace
