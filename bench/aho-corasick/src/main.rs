// Converts UTF-8 text from standard input to standard output with a
// vocabulary file (KEY<TAB>REPLACEMENT lines), line by line, through a
// leftmost-longest Aho-Corasick automaton (a DFA): at the leftmost position
// where a key starts the longest key there is replaced.  On text where no
// key is cut off by a line end this gives namari's output byte for byte.
//
// Usage: ac-replace [--time] VOCABULARY < in > out
// --time writes to standard error how long loading the vocabulary, building
// the automaton and converting took.
use aho_corasick::{AhoCorasick, AhoCorasickBuilder, MatchKind};
use std::collections::HashMap;
use std::io::{self, BufRead, BufReader, BufWriter, Write};
use std::process::exit;
use std::time::Instant;

const MAX_BYTES: usize = 255;

fn fail(message: &str) -> ! {
    eprintln!("ac-replace: {}", message);
    exit(2)
}

struct Vocabulary {
    keys: Vec<Vec<u8>>,
    replacements: Vec<Vec<u8>>,
}

// What is wrong with a key or replacement, if anything.
fn field_fault(field: &[u8], may_be_empty: bool) -> Option<&'static str> {
    if field.is_empty() && !may_be_empty {
        Some("empty key")
    } else if field.len() > MAX_BYTES {
        Some("longer than 255 bytes")
    } else if std::str::from_utf8(field).is_err() {
        Some("not valid UTF-8")
    } else if field.iter().any(|&b| b == b'\r' || b == 0) {
        Some("CR or NUL in a field")
    } else {
        None
    }
}

fn load(path: &str) -> Vocabulary {
    let bytes = std::fs::read(path).unwrap_or_else(|e| fail(&format!("{}: {}", path, e)));
    let text = bytes.strip_prefix(b"\xEF\xBB\xBF").unwrap_or(&bytes);
    let mut vocabulary = Vocabulary { keys: Vec::new(), replacements: Vec::new() };
    let mut first_line: HashMap<&[u8], usize> = HashMap::new();
    for (index, line) in text.split(|&b| b == b'\n').enumerate() {
        let number = index + 1;
        let line = line.strip_suffix(b"\r").unwrap_or(line);
        if line.is_empty() || line[0] == b'#' {
            continue;
        }
        let fields: Vec<&[u8]> = line.split(|&b| b == b'\t').collect();
        if fields.len() != 2 {
            fail(&format!("{}:{}: not one TAB between key and replacement", path, number));
        }
        let fault = field_fault(fields[0], false).or_else(|| field_fault(fields[1], true));
        if let Some(reason) = fault {
            fail(&format!("{}:{}: {}", path, number, reason));
        }
        if let Some(first) = first_line.insert(fields[0], number) {
            fail(&format!("{}:{}: the same key as line {}", path, number, first));
        }
        vocabulary.keys.push(fields[0].to_vec());
        vocabulary.replacements.push(fields[1].to_vec());
    }
    vocabulary
}

fn convert(automaton: &AhoCorasick, replacements: &[Vec<u8>]) -> io::Result<u64> {
    let mut input = BufReader::with_capacity(1 << 16, io::stdin().lock());
    let mut output = BufWriter::with_capacity(1 << 16, io::stdout().lock());
    let mut line = Vec::new();
    let mut bytes = 0u64;
    loop {
        line.clear();
        if input.read_until(b'\n', &mut line)? == 0 {
            break;
        }
        bytes += line.len() as u64;
        let mut copied = 0;
        for found in automaton.find_iter(&line) {
            output.write_all(&line[copied..found.start()])?;
            output.write_all(&replacements[found.pattern()])?;
            copied = found.end();
        }
        output.write_all(&line[copied..])?;
    }
    output.flush()?;
    Ok(bytes)
}

fn milliseconds(since: Instant) -> f64 {
    since.elapsed().as_secs_f64() * 1e3
}

fn main() {
    let args: Vec<String> = std::env::args().skip(1).collect();
    let (timed, path) = match args.as_slice() {
        [path] => (false, path),
        [flag, path] if flag == "--time" => (true, path),
        _ => fail("usage: ac-replace [--time] VOCABULARY < in > out"),
    };
    let start = Instant::now();
    let vocabulary = load(path);
    let loaded = milliseconds(start);
    let automaton = AhoCorasickBuilder::new()
        .match_kind(MatchKind::LeftmostLongest)
        .dfa(true)
        .build(&vocabulary.keys);
    let built = milliseconds(start);
    let bytes = convert(&automaton, &vocabulary.replacements)
        .unwrap_or_else(|e| fail(&format!("standard input or output: {}", e)));
    let done = milliseconds(start);
    if timed {
        eprintln!(
            "ac-replace: {} keys read in {:.1} ms, automaton built in {:.1} ms ({:.1} MB), \
             {} bytes converted in {:.1} ms ({:.1} MB/s)",
            vocabulary.keys.len(),
            loaded,
            built - loaded,
            automaton.heap_bytes() as f64 / 1e6,
            bytes,
            done - built,
            bytes as f64 / (done - built) / 1e3
        );
    }
}
