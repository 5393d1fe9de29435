/*
 * Exercises operator login, rights checks, password storage and department visibility once for
 * each engine row that addEngineRows supplies, with init building a fresh fixture and scripted
 * prompter for every test. Rights are comma-wrapped number lists: CatalogueRightsText writes them
 * and TOperator::HasRight and CheckRight read them. Passwords go through PasswordHash, and a plain
 * stored value is replaced by a hash at the first correct login. TOperatorSet adds, updates and
 * deletes rows, while insertOperator writes rows directly so tests can store plain or crafted
 * passwords. Department visibility flows from XRights text through ParseDeptRights or
 * LoadOperatorRight into the SQL fragment that DeptRestriction returns.
 */
#include "Error.h"
#include "Operator.h"
#include "TestSupport.h"

#include <QRegularExpression>
#include <QtTest>

// Operators, rights strings, password storage and department visibility, on
// both engines.
class tst_Operator : public QObject
{
    Q_OBJECT
private slots:
    // Every test below runs once for each engine row added here, so each assertion must hold on
    // both databases.
    void initTestCase_data() { addEngineRows(); }
    void initTestCase();
    void init();
    void cleanup();

    void rightsStringGrants_data();
    void rightsStringGrants();
    void superUserPassesEveryNumber_data();
    void superUserPassesEveryNumber();
    void catalogueNumbersAreUsable();
    void ticksBuildCatalogueOrder_data();
    void ticksBuildCatalogueOrder();
    void checkRightTellsAndStops();

    void newHashesAreSaltedAndSlow();
    void storedHashesVerify_data();
    void storedHashesVerify();
    void plainPasswordIsUpgradedAtFirstLogin();
    void loadClearsThePreviousOperator();
    void loadIgnoresLetterCase();

    void addStoresOnlyTheHash();
    void addRefusesTakenNames_data();
    void addRefusesTakenNames();
    void updateKeepsPasswordWhenEmpty();
    void writesToMissingRowsFail();

    void deptRestriction_data();
    void deptRestriction();
    void restrictionSelectsSubDepartments_data();
    void restrictionSelectsSubDepartments();
    void visibilityOfEveryOperator();

private:
    // Writes a row straight into the table, unlike TOperatorSet::AddOperator, so a test can store
    // a plain or damaged password.
    static void insertOperator(const QString &loginId, const QString &password,
        const QString &rights = QString(), const QString &xrights = QString());
    static QString column(const QString &loginId, const QString &name);
    static int operatorCount();

    // Holds the database for the current engine row; cleanup resets it after the global operator
    // is cleared, while the database still exists.
    std::unique_ptr<EngineFixture> m_fixture;
    // Collects every message the code under test shows instead of displaying it; tests read it
    // through shown() and lastText().
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

void tst_Operator::initTestCase()
{
    // Logins below hash many passwords; the full cost is checked on its own.
    PasswordHash::SetIterations(1000);
}

void tst_Operator::init()
{
    // A skipped row leaves the previous prompter in place; it must go before
    // the next one installs itself.
    m_prompter.reset();
    m_prompter = std::make_unique<ScriptedPrompter>();
    // Sets up m_fixture for the engine of the current global row, so each test starts from a fresh
    // database that already holds the sa row.
    QM_INIT_ENGINE(m_fixture);
    // TheOperator is global; clearing it keeps a login from an earlier test from lending its
    // rights or LoginId to this one.
    TheOperator->Clear();
}

void tst_Operator::cleanup()
{
    // Cleared while the fixture's database still exists, before the fixture is dropped.
    TheOperator->Clear();
    m_fixture.reset();
    m_prompter.reset();
}

// The password is stored exactly as passed (plain text, a crafted hash or empty), and Name becomes
// the upper-cased login, so "alice" gets "ALICE", which later comparisons expect. Contact and Note
// are stored empty.
void tst_Operator::insertOperator(
    const QString &loginId, const QString &password, const QString &rights, const QString &xrights)
{
    TheDatabase->Execute(
        QStringLiteral("insert into operator(LoginId,Password,Name,Contact,Note,Rights,XRights)"
                       "values(:LoginId,:Password,:Name,'','',:Rights,:XRights)"),
        {MakeParameter(QStringLiteral("LoginId"), loginId),
            MakeParameter(QStringLiteral("Password"), password),
            MakeParameter(QStringLiteral("Name"), loginId.toUpper()),
            MakeParameter(QStringLiteral("Rights"), rights),
            MakeParameter(QStringLiteral("XRights"), xrights)});
}

// Reads one column of the row whose LoginId equals the parameter and returns "<no row>" when there
// is none. The column name is spliced into the SQL text, so only fixed names from these tests are
// passed in.
QString tst_Operator::column(const QString &loginId, const QString &name)
{
    TDataSet set;
    TheDatabase->Fill(set,
        QStringLiteral("select %1 from operator where LoginId=:LoginId").arg(name),
        {MakeParameter(QStringLiteral("LoginId"), loginId)});
    return set.IsEmpty() ? QStringLiteral("<no row>") : set.Fields(0)->AsString();
}

// Counts every row, sa included, so a refused add or delete can be shown to have changed nothing.
int tst_Operator::operatorCount()
{
    TDataSet set;
    TheDatabase->Fill(set, QStringLiteral("select count(*) from operator"));
    return set.Fields(0)->AsInteger();
}

// ---------------------------------------------------------------- rights

void tst_Operator::rightsStringGrants_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("granted");
    // Each granted number is stored as ",N,", so a match needs the whole number between commas.
    // ",9,,10," grants 9 and 10, but not 1 (a prefix of 10) and not 90 (9 followed by 0).
    QTest::newRow("first of two") << ",9,,10," << 9 << true;
    QTest::newRow("second of two") << ",9,,10," << 10 << true;
    QTest::newRow("prefix digit is not a right") << ",9,,10," << 1 << false;
    QTest::newRow("digits run together") << ",9,,10," << 90 << false;
    QTest::newRow("zero not granted") << ",9,,10," << 0 << false;
    // 0 is a real right number, so it can be granted like any other.
    QTest::newRow("zero granted") << ",0,,6," << 0 << true;
    // 100001 and 10001 differ by a single digit; neither is found inside the other's string.
    QTest::newRow("operator list is 100001") << ",100001," << 10001 << false;
    QTest::newRow("and not 10001") << ",10001," << 100001 << false;
    QTest::newRow("empty string") << "" << 9 << false;
}

void tst_Operator::rightsStringGrants()
{
    QFETCH(QString, rights);
    QFETCH(int, number);
    QFETCH(bool, granted);
    // LoginId "bob" keeps the test off the superuser path, so only the Rights string decides.
    TOperator op;
    op.LoginId = QStringLiteral("bob");
    op.Rights = rights;
    QCOMPARE(op.HasRight(number), granted);
}

void tst_Operator::superUserPassesEveryNumber_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("clear data 0") << 0;
    QTest::newRow("employee edit 9") << 9;
    QTest::newRow("salary details 51") << 51;
    QTest::newRow("52, not in the catalogue") << 52;
    QTest::newRow("operator list 100001") << 100001;
    QTest::newRow("report designer 10003") << 10003;
}

void tst_Operator::superUserPassesEveryNumber()
{
    QFETCH(int, number);
    // The LoginId "sa" alone passes every number, even 52, which has no catalogue entry, and
    // CheckRight passes without showing anything.
    TOperator sa;
    sa.LoginId = QStringLiteral("sa");
    QVERIFY(sa.HasRight(number));
    QVERIFY(sa.CheckRight(number));
    TOperator bob;
    bob.LoginId = QStringLiteral("bob");
    // CatalogueRightsText keeps only numbers found in the catalogue, so 52 is dropped from bob's
    // string; the 52 row is therefore the only one he fails.
    bob.Rights = CatalogueRightsText({0, 9, 51, 52, 100001, 10003});
    QCOMPARE(bob.HasRight(number), number != 52);
    QVERIFY(m_prompter->shown().isEmpty());
}

void tst_Operator::catalogueNumbersAreUsable()
{
    // 34 function rights plus 9 admin rights, giving 43 catalogue entries, each needing a unique
    // number and a non-empty caption.
    QCOMPARE(FunctionRights().size(), 34);
    QCOMPARE(AdminRights().size(), 9);
    QSet<int> numbers;
    for (const TRightEntry &entry : RightsCatalogue()) {
        QVERIFY2(!numbers.contains(entry.Number), qPrintable(QString::number(entry.Number)));
        QVERIFY(!entry.Caption.isEmpty());
        numbers.insert(entry.Number);
    }
    // The operator list right is 100001; 10001 must not be in the catalogue as well.
    QVERIFY(numbers.contains(100001));
    QVERIFY(!numbers.contains(10001));
    // The salary details can be granted like any other right.
    QVERIFY(numbers.contains(51));
}

void tst_Operator::ticksBuildCatalogueOrder_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("rights");
    // Each row names the captions of the items the user ticks and the Rights text expected for
    // them. Here, the entries for 35 and 38 become ",35,,38,".
    QTest::newRow("recruitment deletes") << QStringList{"应聘删除", "招聘项目删除"} << ",35,,38,";
    // Order of ticking does not matter: the catalogue lists 9 before 6, so the text is ",9,,6,".
    QTest::newRow("ticked out of order")
        << QStringList{"选项设置", "职员记录增加,修改权限"} << ",9,,6,";
    // Admin rights follow the function rights: 0 first, then 100001 and 10002 in catalogue order.
    QTest::newRow("admin rights come last")
        << QStringList{"打印", "清除数据", "操作员及权限管理"} << ",0,,100001,,10002,";
    // An empty set gives an empty string, not a pair of bare commas.
    QTest::newRow("nothing ticked") << QStringList{} << "";
}

void tst_Operator::ticksBuildCatalogueOrder()
{
    QFETCH(QStringList, captions);
    QFETCH(QString, rights);
    // A set loses the order in which the captions were ticked, so any order in the result comes
    // from CatalogueRightsText alone.
    QSet<int> ticked;
    for (const QString &caption : captions) {
        const auto catalogue = RightsCatalogue();
        const auto it = std::find_if(catalogue.begin(), catalogue.end(),
            [&](const TRightEntry &e) { return e.Caption == caption; });
        QVERIFY2(it != catalogue.end(), qPrintable(caption));
        ticked.insert(it->Number);
    }
    // Each ticked number must also read back through HasRight from the produced string.
    QCOMPARE(CatalogueRightsText(ticked), rights);
    TOperator op;
    op.LoginId = QStringLiteral("bob");
    op.Rights = rights;
    for (int number : ticked)
        QVERIFY(op.HasRight(number));
}

void tst_Operator::checkRightTellsAndStops()
{
    TOperator bob;
    bob.LoginId = QStringLiteral("bob");
    bob.Rights = QStringLiteral(",9,");
    // The refusal names the missing right, here 10002, in parentheses at the end of the message.
    const QString message = QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(10002).");

    // With the second argument left out, CheckRight shows the message and then throws SilentAbort
    // to stop the caller.
    QVERIFY_THROWS_EXCEPTION(SilentAbort, bob.CheckRight(10002));
    QCOMPARE(m_prompter->shown().size(), 1);
    QVERIFY2(m_prompter->lastText().contains(message), qPrintable(m_prompter->lastText()));

    m_prompter->clear();
    // Passing false shows the same single message but returns false instead of throwing.
    QVERIFY(!bob.CheckRight(10002, false));
    QCOMPARE(m_prompter->shown().size(), 1);
    QVERIFY(m_prompter->lastText().contains(message));

    m_prompter->clear();
    // A granted right returns true and shows nothing.
    QVERIFY(bob.CheckRight(9));
    QVERIFY(m_prompter->shown().isEmpty());
}

// ---------------------------------------------------------------- passwords

void tst_Operator::newHashesAreSaltedAndSlow()
{
    // The shape below requires the count 120000, so zero makes Make use that count; 1000 is
    // restored right away so later hashing stays quick.
    PasswordHash::SetIterations(0);
    const QString first = PasswordHash::Make(QStringLiteral("secret"));
    const QString second = PasswordHash::Make(QStringLiteral("secret"));
    PasswordHash::SetIterations(1000);
    // Fields are separated by '$'. 22 base64 characters plus "==" encode 16 salt bytes, and 43
    // plus "=" encode 32 bytes, the size of a SHA-256 output.
    static const QRegularExpression shape(
        QStringLiteral("^pbkdf2-sha256\\$120000\\$[A-Za-z0-9+/]{22}==\\$"
                       "[A-Za-z0-9+/]{43}=$"));
    QVERIFY2(shape.match(first).hasMatch(), qPrintable(first));
    // The same password gives two different strings, so every hash carries its own random salt.
    QVERIFY(first != second);
    QVERIFY(PasswordHash::Verify(first, QStringLiteral("secret")));
    QVERIFY(PasswordHash::Verify(second, QStringLiteral("secret")));
    QVERIFY(!PasswordHash::Verify(first, QStringLiteral("Secret")));
    // An empty password must not match a stored hash.
    QVERIFY(!PasswordHash::Verify(first, QString()));
}

void tst_Operator::storedHashesVerify_data()
{
    // Stored form is scheme$iterations$salt$hash, with salt and hash in base64.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    // PBKDF2-HMAC-SHA256("password", "salt") from the published test vectors.
    const QString one
        = QStringLiteral("pbkdf2-sha256$1$c2FsdA==$Eg+2z/z4syxD5yJSVsT4N6hlSMkszDVICAWYfLcL4Xs=");
    const QString many = QStringLiteral(
        "pbkdf2-sha256$4096$c2FsdA==$xeR41ZKIyEGqUw22hFxMjZYok6ABzk4RpJY4c6qYE0o=");
    QTest::newRow("one iteration") << one << "password" << true;
    QTest::newRow("4096 iterations") << many << "password" << true;
    QTest::newRow("wrong password") << many << "passwort" << false;
    // Raising the count to 4097 leaves the salt and hash unchanged, so the failure shows that
    // Verify takes the iteration count from the stored text.
    QTest::newRow("count taken from the row")
        << QString(many).replace("4096", "4097") << "password" << false;
    // Dropping the last four characters leaves a hash that decodes short or differently and must
    // be rejected.
    QTest::newRow("truncated hash") << one.left(one.size() - 4) << "password" << false;
    // A count of zero is refused even though the salt and hash are otherwise intact.
    QTest::newRow("zero iterations")
        << "pbkdf2-sha256$0$c2FsdA==$Eg+2z/z4syxD5yJSVsT4N6hlSMkszDVICAWYfLcL4Xs="
        << "password" << false;
    QTest::newRow("not a number")
        << "pbkdf2-sha256$x$c2FsdA==$Eg+2z/z4syxD5yJSVsT4N6hlSMkszDVICAWYfLcL4Xs="
        << "password" << false;
    // Empty salt and hash with an empty password must still fail.
    QTest::newRow("empty salt and hash") << "pbkdf2-sha256$1$$"
                                         << "" << false;
    QTest::newRow("bad base64")
        << "pbkdf2-sha256$1$c2Fs*A==$Eg+2z/z4syxD5yJSVsT4N6hlSMkszDVICAWYfLcL4Xs="
        << "password" << false;
    // Only the pbkdf2-sha256 scheme is accepted, even when the other fields are well formed.
    QTest::newRow("other scheme")
        << "pbkdf2-sha1$1$c2FsdA==$Eg+2z/z4syxD5yJSVsT4N6hlSMkszDVICAWYfLcL4Xs="
        << "password" << false;
}

void tst_Operator::storedHashesVerify()
{
    QFETCH(QString, stored);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    QCOMPARE(PasswordHash::Verify(stored, password), accepted);
    // Strings that IsHash rejects stop here; the rest are also stored as a real operator's
    // password and checked through the login path.
    if (!PasswordHash::IsHash(stored))
        return;
    // The operator never treats a damaged hash as a plain password.
    insertOperator(QStringLiteral("alice"), stored);
    TOperator op;
    QVERIFY(op.Load(QStringLiteral("alice")));
    QCOMPARE(op.CheckPassword(password), accepted);
    // CheckPassword rewrites only plain values, so a stored hash, even one that fails, is left
    // exactly as it was.
    QCOMPARE(column(QStringLiteral("alice"), QStringLiteral("Password")), stored);
}

void tst_Operator::plainPasswordIsUpgradedAtFirstLogin()
{
    insertOperator(QStringLiteral("alice"), QStringLiteral("secret"));
    TOperator op;
    QVERIFY(op.Load(QStringLiteral("alice")));
    // A wrong attempt leaves the plain value in place; only a correct one triggers the upgrade.
    QVERIFY(!op.CheckPassword(QStringLiteral("Secret")));
    QCOMPARE(column(QStringLiteral("alice"), QStringLiteral("Password")), QStringLiteral("secret"));

    // The correct plain password succeeds and is replaced by a hash, both in the row and in
    // op.Password.
    QVERIFY(op.CheckPassword(QStringLiteral("secret")));
    const QString stored = column(QStringLiteral("alice"), QStringLiteral("Password"));
    QVERIFY2(PasswordHash::IsHash(stored), qPrintable(stored));
    QVERIFY(!stored.contains(QStringLiteral("secret")));
    QCOMPARE(op.Password, stored);

    TOperator again;
    QVERIFY(again.Load(QStringLiteral("alice")));
    QVERIFY(again.CheckPassword(QStringLiteral("secret")));
    // The password is compared exactly, so a trailing blank fails.
    QVERIFY(!again.CheckPassword(QStringLiteral("secret ")));
    // Later successful logins verify against the hash and do not rewrite it again.
    QCOMPARE(column(QStringLiteral("alice"), QStringLiteral("Password")), stored);

    // The empty password of a new database's sa is a plain value too.
    TOperator sa;
    // A new database already holds sa with an empty password; that empty value counts as plain and
    // is upgraded on the first correct login.
    QVERIFY(sa.Load(QStringLiteral("sa")));
    QVERIFY(!sa.CheckPassword(QStringLiteral("x")));
    QVERIFY(sa.CheckPassword(QString()));
    QVERIFY(PasswordHash::IsHash(column(QStringLiteral("sa"), QStringLiteral("Password"))));
}

void tst_Operator::loadClearsThePreviousOperator()
{
    insertOperator(
        QStringLiteral("alice"), PasswordHash::Make(QStringLiteral("pw-a")), QStringLiteral(",9,"));
    TOperator op;
    QVERIFY(op.Load(QStringLiteral("alice")));
    QVERIFY(op.CheckPassword(QStringLiteral("pw-a")));

    // A failed Load returns false and empties every field, so the previous operator's password and
    // rights stop applying.
    QVERIFY(!op.Load(QStringLiteral("nobody")));
    QVERIFY(op.LoginId.isEmpty());
    QVERIFY(op.Password.isEmpty());
    QVERIFY(op.Name.isEmpty());
    QVERIFY(op.Rights.isEmpty());
    QVERIFY(!op.CheckPassword(QStringLiteral("pw-a")));
    QVERIFY(!op.HasRight(9));
}

void tst_Operator::loadIgnoresLetterCase()
{
    // Stored with mixed case so the lookup below has to ignore case; the helper sets Name to
    // "ALICE".
    insertOperator(QStringLiteral("Alice"), PasswordHash::Make(QStringLiteral("pw")));
    for (const QString &typed :
        {QStringLiteral("alice"), QStringLiteral("ALICE"), QStringLiteral("Alice")}) {
        TOperator op;
        QVERIFY2(op.Load(typed), qPrintable(typed));
        // The returned LoginId keeps the case stored in the row, whatever case was typed.
        QCOMPARE(op.LoginId, QStringLiteral("Alice"));
        QCOMPARE(op.Name, QStringLiteral("ALICE"));
    }
    TOperator sa;
    // "SA" loads the sa row, whose stored LoginId is "sa".
    QVERIFY(sa.Load(QStringLiteral("SA")));
    QCOMPARE(sa.LoginId, QStringLiteral("sa"));
    // Superuser rights follow the stored LoginId, so sa passes 51 with an empty Rights string.
    QVERIFY(sa.HasRight(51));
}

// ---------------------------------------------------------------- operator set

void tst_Operator::addStoresOnlyTheHash()
{
    TOperatorSet set;
    // Argument order is login, password, rights, note, contact, name, as the column checks below
    // show.
    set.AddOperator(QStringLiteral("bob"), QStringLiteral("pw-b"), QStringLiteral(",9,"),
        QStringLiteral("note"), QStringLiteral("555"), QStringLiteral("Bob"));
    const QString stored = column(QStringLiteral("bob"), QStringLiteral("Password"));
    QVERIFY(PasswordHash::IsHash(stored));
    QVERIFY(PasswordHash::Verify(stored, QStringLiteral("pw-b")));
    QCOMPARE(column(QStringLiteral("bob"), QStringLiteral("Name")), QStringLiteral("Bob"));
    QCOMPARE(column(QStringLiteral("bob"), QStringLiteral("Contact")), QStringLiteral("555"));
    QCOMPARE(column(QStringLiteral("bob"), QStringLiteral("Note")), QStringLiteral("note"));
    QCOMPARE(column(QStringLiteral("bob"), QStringLiteral("Rights")), QStringLiteral(",9,"));

    // LocateOperator moves the set's current record, so NameField then reads bob's row.
    QVERIFY(set.LocateOperator(QStringLiteral("bob")));
    QCOMPARE(set.NameField->AsString(), QStringLiteral("Bob"));
    // A fresh set lists only bob: sa is left out of the set even though its row exists.
    TOperatorSet reread;
    QCOMPARE(
        reread.JoinValues(QStringLiteral("LoginId"), QStringLiteral(",")), QStringLiteral("bob"));

    TOperator bob;
    QVERIFY(bob.Load(QStringLiteral("bob")));
    QVERIFY(bob.CheckPassword(QStringLiteral("pw-b")));
}

void tst_Operator::addRefusesTakenNames_data()
{
    QTest::addColumn<QString>("loginId");
    // Each row is a login AddOperator must refuse: an existing one in any letter case, sa in any
    // case, an empty one or one made only of blanks.
    QTest::newRow("same name") << "alice";
    QTest::newRow("other letter case") << "ALICE";
    QTest::newRow("superuser") << "sa";
    QTest::newRow("superuser upper case") << "SA";
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "   ";
}

void tst_Operator::addRefusesTakenNames()
{
    QFETCH(QString, loginId);
    insertOperator(QStringLiteral("alice"), PasswordHash::Make(QStringLiteral("pw-a")));
    const int before = operatorCount();
    TOperatorSet set;
    QVERIFY_THROWS_EXCEPTION(QmError,
        set.AddOperator(loginId, QStringLiteral("x"), QString(), QString(), QString(),
            QStringLiteral("intruder")));
    // A refused add leaves the row count, alice's row and the set's own data as they were.
    QCOMPARE(operatorCount(), before);
    QCOMPARE(column(QStringLiteral("alice"), QStringLiteral("Name")), QStringLiteral("ALICE"));
    // The set holds only alice, because sa is never loaded into it.
    QCOMPARE(set.DataSet()->RecordCount(), 1);
}

void tst_Operator::updateKeepsPasswordWhenEmpty()
{
    TOperatorSet set;
    set.AddOperator(
        QStringLiteral("bob"), QStringLiteral("old"), QString(), QString(), QString(), QString());
    const QString original = column(QStringLiteral("bob"), QStringLiteral("Password"));

    // An empty password argument leaves the stored hash untouched while the other columns are
    // replaced.
    set.UpdateOperator(QStringLiteral("bob"), QString(), QStringLiteral(",10,"),
        QStringLiteral("n"), QStringLiteral("c"), QStringLiteral("Robert"));
    QCOMPARE(column(QStringLiteral("bob"), QStringLiteral("Password")), original);
    QCOMPARE(column(QStringLiteral("bob"), QStringLiteral("Name")), QStringLiteral("Robert"));
    QCOMPARE(column(QStringLiteral("bob"), QStringLiteral("Rights")), QStringLiteral(",10,"));
    QVERIFY(set.LocateOperator(QStringLiteral("bob")));
    QCOMPARE(set.NameField->AsString(), QStringLiteral("Robert"));

    // "BOB" still finds bob's row, and the new password replaces the old one.
    set.UpdateOperator(QStringLiteral("BOB"), QStringLiteral("new"), QString(), QString(),
        QString(), QStringLiteral("Robert"));
    TOperator bob;
    QVERIFY(bob.Load(QStringLiteral("bob")));
    QVERIFY(!bob.CheckPassword(QStringLiteral("old")));
    QVERIFY(bob.CheckPassword(QStringLiteral("new")));
}

void tst_Operator::writesToMissingRowsFail()
{
    TOperatorSet set;
    set.AddOperator(
        QStringLiteral("bob"), QStringLiteral("pw"), QString(), QString(), QString(), QString());
    // Another workstation removes bob meanwhile.
    TheDatabase->Execute(QStringLiteral("delete from operator where LoginId='bob'"));

    // Updates and deletes that match no row raise QmError instead of passing without effect.
    QVERIFY_THROWS_EXCEPTION(QmError,
        set.UpdateOperator(QStringLiteral("bob"), QString(), QString(), QString(), QString(),
            QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(QmError, set.DeleteOperator(QStringLiteral("bob")));

    // Never loaded, so only its LoginId points at the deleted row; SetPassword still has to fail
    // on it.
    TOperator ghost;
    ghost.LoginId = QStringLiteral("bob");
    QVERIFY_THROWS_EXCEPTION(QmError, ghost.SetPassword(QStringLiteral("pw2")));

    const int before = operatorCount();
    // sa cannot be deleted, whatever case is used, and the row count stays the same.
    QVERIFY_THROWS_EXCEPTION(QmError, set.DeleteOperator(QStringLiteral("SA")));
    QCOMPARE(operatorCount(), before);

    // Control case: a row that exists is deleted and also leaves the set.
    set.AddOperator(
        QStringLiteral("carl"), QStringLiteral("pw"), QString(), QString(), QString(), QString());
    set.DeleteOperator(QStringLiteral("carl"));
    QCOMPARE(column(QStringLiteral("carl"), QStringLiteral("LoginId")), QStringLiteral("<no row>"));
    QVERIFY(!set.LocateOperator(QStringLiteral("carl")));
}

// ---------------------------------------------------------------- departments

void tst_Operator::deptRestriction_data()
{
    QTest::addColumn<QString>("xrights");
    QTest::addColumn<QString>("restriction");
    // XRights holds Key=Value lines. A true EmpViewAllDept (1, -1 or "true" in any case) lifts the
    // restriction even when codes are listed. A false or malformed value, or no such line, leaves
    // the codes in force, and with no codes there is no restriction.
    QTest::newRow("no lines") << ""
                              << "";
    QTest::newRow("all departments off, no codes") << "EmpViewAllDept=0"
                                                   << "";
    QTest::newRow("all departments on wins") << "EmpViewAllDept=1\r\nEmpViewDept=01"
                                             << "";
    // Two codes become an OR of prefix LIKEs, led by " and " so the fragment can be appended to a
    // where clause.
    QTest::newRow("two codes") << "EmpViewAllDept=0\r\nEmpViewDept=01\r\nEmpViewDept=0203"
                               << " and (DutyDeptId like '01%' or DutyDeptId like '0203%')";
    QTest::newRow("word true in any case") << "EmpViewAllDept=tRUE\r\nEmpViewDept=01"
                                           << "";
    QTest::newRow("negative number is true") << "EmpViewAllDept=-1\r\nEmpViewDept=01"
                                             << "";
    QTest::newRow("word false") << "EmpViewAllDept=False\r\nEmpViewDept=01"
                                << " and (DutyDeptId like '01%')";
    QTest::newRow("malformed boolean counts as false") << "EmpViewAllDept=yes\r\nEmpViewDept=01"
                                                       << " and (DutyDeptId like '01%')";
    // Gz lines have their own keys and do not affect the employee restriction.
    QTest::newRow("salary lines ignored") << "GzViewAllDept=1\r\nGzViewDept=05\r\nEmpViewDept=02"
                                          << " and (DutyDeptId like '02%')";
    // Lines split on a bare line feed as well as CRLF.
    QTest::newRow("bare line feeds") << "EmpViewDept=01\nEmpViewDept=02"
                                     << " and (DutyDeptId like '01%' or DutyDeptId like '02%')";
    QTest::newRow("empty code skipped") << "EmpViewDept=\r\nEmpViewDept=03"
                                        << " and (DutyDeptId like '03%')";
    // A single quote inside a code is doubled so it stays within the SQL literal.
    QTest::newRow("quote doubled") << "EmpViewDept=0'1"
                                   << " and (DutyDeptId like '0''1%')";
}

void tst_Operator::deptRestriction()
{
    QFETCH(QString, xrights);
    QFETCH(QString, restriction);
    insertOperator(
        QStringLiteral("carol"), PasswordHash::Make(QStringLiteral("pw")), QString(), xrights);
    // Lookup by "Carol" finds the row, while the returned LoginId keeps its stored case.
    const ROperatorRights rights = LoadOperatorRight(QStringLiteral("Carol"));
    QCOMPARE(rights.size(), 1);
    QCOMPARE(rights.first().LoginId, QStringLiteral("carol"));
    QCOMPARE(DeptRestriction(rights.first().EmpRight), restriction);

    // DeptRestriction() with no argument reads the global TheOperatorRight; the reset afterwards
    // keeps it from carrying into later tests.
    TheOperatorRight = rights.first();
    QCOMPARE(DeptRestriction(), restriction);
    TheOperatorRight = ROperatorRight();
}

void tst_Operator::restrictionSelectsSubDepartments_data()
{
    QTest::addColumn<QString>("xrights");
    QTest::addColumn<QList<int>>("visible");
    QTest::newRow("a department and its sub-departments")
        << "EmpViewDept=01\r\nEmpViewDept=0203" << QList<int>{1, 2, 4, 5};
    QTest::newRow("no restriction") << "EmpViewAllDept=0" << QList<int>{1, 2, 3, 4, 5, 6};
    // The quote is doubled, so the whole text stays one literal prefix that no code starts with,
    // and no rows are returned.
    QTest::newRow("quote cannot widen it") << "EmpViewDept=0' or '1'='1" << QList<int>{};
}

void tst_Operator::restrictionSelectsSubDepartments()
{
    QFETCH(QString, xrights);
    QFETCH(QList<int>, visible);
    // EmpIds 1 to 6 follow this list in order, so each expected id names one department code.
    const QStringList depts{"01", "0102", "02", "0203", "020301", "03"};
    for (int i = 0; i < depts.size(); ++i)
        TheDatabase->Execute(
            QStringLiteral("insert into empjoin(EmpId,DutyDeptId)values(:EmpId,:DutyDeptId)"),
            {MakeParameter(QStringLiteral("EmpId"), i + 1),
                MakeParameter(QStringLiteral("DutyDeptId"), depts[i])});
    const RDeptRit rights = ParseDeptRights(xrights);
    TDataSet rows;
    // "where 1=1" gives the fragment's leading " and " something to follow when a restriction is
    // present.
    TheDatabase->Fill(rows,
        QStringLiteral("select EmpId from empjoin where 1=1") + DeptRestriction(rights)
            + QStringLiteral(" order by EmpId"));
    QList<int> ids;
    for (rows.First(); !rows.Eof(); rows.Next())
        ids << rows.Fields(0)->AsInteger();
    QCOMPARE(ids, visible);
}

void tst_Operator::visibilityOfEveryOperator()
{
    // An empty password is enough here, since these operators never log in.
    insertOperator(QStringLiteral("alice"), QString(), QString(), QStringLiteral("EmpViewDept=01"));
    insertOperator(
        QStringLiteral("bob"), QString(), QString(), QStringLiteral("EmpViewAllDept=True"));
    QMap<QString, QString> restrictions;
    // LoadOperatorRight() with no argument returns an entry for every operator row, sa included.
    for (const ROperatorRight &right : LoadOperatorRight())
        restrictions.insert(right.LoginId, DeptRestriction(right.EmpRight));
    // QMap keeps its keys sorted, which makes the comparison independent of the order in which
    // rows are returned.
    QCOMPARE(restrictions.keys(), (QStringList{"alice", "bob", "sa"}));
    QCOMPARE(restrictions.value("alice"), QStringLiteral(" and (DutyDeptId like '01%')"));
    QCOMPARE(restrictions.value("bob"), QString());
    // sa gets an empty fragment too, so it sees every department.
    QCOMPARE(restrictions.value("sa"), QString());
}

// No widget is created here, so the test runs without a GUI application object.
QTEST_GUILESS_MAIN(tst_Operator)
#include "tst_operator.moc"
