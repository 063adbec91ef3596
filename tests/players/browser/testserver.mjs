// The browser tests' own web server on 127.0.0.1: the files of a work folder
// and Ruffle's, with byte ranges for media elements. Every request is
// recorded with its path as the server decoded it.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const types = {
  '.htm': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.swf': 'application/x-shockwave-flash', '.mp3': 'audio/mpeg', '.txt': 'text/plain',
};
const ruffleHead = '<script>window.RufflePlayer = { config: { autoplay: "on", '
  + 'unmuteOverlay: "hidden", splashScreen: false, publicPath: "/ruffle/", '
  + 'warnOnUnsupportedContent: false, openUrlMode: "allow", preferredRenderer: "canvas" } };</script>'
  + '<script src="/ruffle/ruffle.js"></script>';

// Resolves to { server, base, requests } once listening; requests holds
// { path, range, status }.
export async function startServer(work, ruffleDir) {
  const requests = [];
  function serve(req, res) {
    const url = new URL(req.url, 'http://127.0.0.1');
    const p = decodeURIComponent(url.pathname);
    const entry = { path: p, range: req.headers.range, status: 0 };
    requests.push(entry);
    const reply = (status, headers) => { entry.status = status; res.writeHead(status, headers); };
    const file = p.startsWith('/ruffle/')
      ? path.join(ruffleDir, path.normalize(p.slice('/ruffle/'.length)))
      : path.join(work, path.normalize(p));
    if (!file.startsWith(work) && !file.startsWith(ruffleDir)) {
      reply(403);
      res.end();
      return;
    }
    let body;
    try {
      body = fs.readFileSync(file);
    } catch {
      reply(404);
      res.end();
      return;
    }
    // ?ruffle=1 serves a page with Ruffle loaded, as a site owner may add it
    if (url.searchParams.get('ruffle') === '1' && file.endsWith('.htm')) {
      body = Buffer.from(body.toString('latin1').replace(/<\/head>/i, `${ruffleHead}</head>`), 'latin1');
    }
    const type = types[path.extname(file)] || 'application/octet-stream';
    const size = body.length;
    const range = /^bytes=(\d+)-(\d*)$/.exec(req.headers.range || '');
    if (range) { // media elements seek with ranges
      const start = Number(range[1]);
      const end = range[2] ? Math.min(Number(range[2]), size - 1) : size - 1;
      reply(206, {
        'Content-Type': type, 'Accept-Ranges': 'bytes',
        'Content-Range': `bytes ${start}-${end}/${size}`, 'Content-Length': end - start + 1,
      });
      res.end(body.subarray(start, end + 1));
      return;
    }
    // Ruffle's own files may be cached, so its engine is compiled once per run
    const cache = p.startsWith('/ruffle/') ? 'max-age=3600' : 'no-store';
    reply(200, {
      'Content-Type': type, 'Accept-Ranges': 'bytes', 'Content-Length': size, 'Cache-Control': cache,
    });
    res.end(body);
  }
  const server = http.createServer(serve);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, base: `http://127.0.0.1:${server.address().port}`, requests };
}
