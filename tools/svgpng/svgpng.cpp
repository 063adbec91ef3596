// svgpng IN.svg OUT.png SCALE   renders IN at SCALE times its own size, on transparency
// svgpng --ico IN.svg OUT.ico   the program's icon: 16, 24, 32, 48 and 256 pixels
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>
#include <cstdio>

// Fills with transparent first because a new QImage holds undefined pixels. The renderer then
// draws the SVG across the whole image, and ending the painter finishes the drawing before the
// image is returned.
static QImage Render(QSvgRenderer& renderer, QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    return image;
}

static void Put16(QByteArray& b, quint16 v) {
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
static void Put32(QByteArray& b, quint32 v) {
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

// The small sizes as 32-bit bitmaps, which every Windows and NSIS read; 256 as PNG.
static QByteArray IconEntry(const QImage& image) {
    QByteArray data;
    // Entries of 256 pixels or wider are stored as a complete PNG file. Smaller ones are stored as
    // a header and pixels with no file header, which is the bitmap form the icon container
    // expects.
    if (image.width() >= 256) {
        QBuffer buf(&data);
        buf.open(QIODevice::WriteOnly);
        image.save(&buf, "PNG");
        return data;
    }
    const int w = image.width(), h = image.height();
    // The header is 40 bytes long. Its height counts the colour rows and the mask rows together,
    // so a 16-pixel image records 32. It has one plane and 32 bits per pixel.
    Put32(data, 40);
    Put32(data, quint32(w));
    Put32(data, quint32(h * 2)); // colour rows and mask rows
    Put16(data, 1);
    Put16(data, 32);
    // Compression, image size, both resolutions and both colour counts are all zero.
    for (int i = 0; i < 6; ++i)
        Put32(data, 0);
    // The rows are written bottom-up, as bitmaps store them.
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x)
            Put32(data, image.pixel(x, y)); // ARGB in memory order B, G, R, A
    // Each mask row is padded to a multiple of 4 bytes. A width of 24 gives (24+31)/32*4 = 4
    // bytes, and a width of 48 gives 8 bytes.
    const int maskRow = ((w + 31) / 32) * 4;
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(maskRow, '\0');
        // A mask bit is set, most significant bit first, only where a pixel is fully transparent.
        for (int x = 0; x < w; ++x)
            if (qAlpha(image.pixel(x, y)) == 0)
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        data.append(row);
    }
    return data;
}

int main(int argc, char** argv) {
    // Set before the application exists so that no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const bool ico = argc == 4 && QByteArray(argv[1]) == "--ico";
    if (argc != 4) {
        std::fprintf(stderr, "usage: svgpng IN.svg OUT.png SCALE | svgpng --ico IN.svg OUT.ico\n");
        return 2;
    }
    const char* in = ico ? argv[2] : argv[1];
    const QString out = QString::fromLocal8Bit(ico ? argv[3] : argv[2]);
    QSvgRenderer renderer(QString::fromLocal8Bit(in));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "svgpng: cannot read %s\n", in);
        return 1;
    }
    bool written = false;
    if (ico) {
        const int sizes[] = {16, 24, 32, 48, 256};
        QList<QByteArray> entries;
        for (int s : sizes)
            entries << IconEntry(Render(renderer, QSize(s, s)));
        QByteArray file;
        // The icon directory header holds reserved 0, type 1 (icon) and the image count.
        Put16(file, 0);
        Put16(file, 1);
        Put16(file, quint16(entries.size()));
        // Image data starts after the 6-byte header and one 16-byte entry per image: 6 + 16*5 =
        // 86.
        quint32 offset = 6 + 16 * quint32(entries.size());
        for (int i = 0; i < entries.size(); ++i) {
            // In a width or height byte, 0 stands for 256.
            file.append(char(sizes[i] >= 256 ? 0 : sizes[i]));
            file.append(char(sizes[i] >= 256 ? 0 : sizes[i]));
            file.append('\0');
            file.append('\0');
            Put16(file, 1);
            Put16(file, 32);
            Put32(file, quint32(entries[i].size()));
            Put32(file, offset);
            offset += quint32(entries[i].size());
        }
        for (const QByteArray& e : entries)
            file.append(e);
        QFile f(out);
        written = f.open(QIODevice::WriteOnly) && f.write(file) == file.size();
    } else {
        const double scale = QString::fromLatin1(argv[3]).toDouble();
        if (scale <= 0) {
            std::fprintf(stderr, "svgpng: bad scale %s\n", argv[3]);
            return 2;
        }
        // For example, a 24x24 default size at scale 1.5 renders 36x36.
        written = Render(renderer, (QSizeF(renderer.defaultSize()) * scale).toSize()).save(out, "PNG");
    }
    if (!written) {
        std::fprintf(stderr, "svgpng: cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
