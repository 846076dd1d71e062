/*
 * Checks ReadBoundedFile, which returns a file's bytes when the path is a regular file no larger
 * than the given limit, and otherwise throws an EFileError whose Turkish message quotes the file's
 * name. One case reads a file exactly at the limit. The other makes it refuse a sparse file, a
 * named pipe, a folder, a device and a missing path.
 */
#include "TestSupport.h"
#include "platform/text/BoundedFile.h"
#include "platform/text/Exception.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(BoundedFile, ReadsARegularFileUpToItsLimit)
{
    TestFolder folder;
    folder.Write("a.bin", QByteArray(1024, 'x'));
    // The limit is inclusive: a 1024-byte file read with a limit of 1024 comes back whole.
    EXPECT_EQ(ReadBoundedFile(folder.Path("a.bin"), 1024), QByteArray(1024, 'x'));
}

TEST(BoundedFile, RefusesWhatItMustNotReadWithATurkishMessage)
{
    TestFolder folder;
    QFile large(folder.Path("large.bin"));
    // Four gigabytes set by resize, so the size must be judged from the file's metadata; the file
    // takes no disk space.
    ASSERT_TRUE(large.open(QIODevice::WriteOnly) && large.resize(qint64(4) << 30));  // sparse
    large.close();
    ASSERT_EQ(mkfifo(QFile::encodeName(folder.Path("pipe.bin")).constData(), 0600), 0);

    const struct {
        QString path;
        const char* message;
    } cases[] = {
        {folder.Path("large.bin"), "\"large.bin\" çok büyük (en çok 16 MB); okunmadı"},
        {folder.Path("pipe.bin"), "\"pipe.bin\" bir dosya değil; okunmadı"},
        {folder.Path(""), "bir dosya değil; okunmadı"},
        {QStringLiteral("/dev/zero"), "\"zero\" bir dosya değil; okunmadı"},
        {folder.Path("missing.bin"), "\"missing.bin\" okunamadı"},
    };
    for (const auto& item : cases) {
        try {
            // 16 << 20 is 16 MiB, which the message shows as "16 MB".
            ReadBoundedFile(item.path, qint64(16) << 20);
            ADD_FAILURE() << item.path.toStdString() << " was read";
        } catch (const EFileError& error) {
            // Messages are matched with contains, so the folder part of each path need not be
            // known; for the folder itself only the tail of the message is checked.
            EXPECT_TRUE(error.Message().contains(QString::fromUtf8(item.message))) << error.Message().toStdString();
        }
    }
}
