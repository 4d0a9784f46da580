// The web form framework's client script: post-backs, confirmations, asynchronous events, tab
// switching, trees (a window of rows fetched as the user scrolls, expands and moves with the
// keyboard), the lock overlay and fitting a wide form to a narrow screen. The page holds no
// inline script; everything here is driven by data attributes the server renders.
(function () {
  'use strict';
  var form = document.getElementById('IW_Form');
  if (!form) {
    return;
  }
  var body = document.body;
  var queue = Promise.resolve();
  var lockTimer = 0;

  // The framework's hidden fields; buttons share the name IW_Event, so look for the input.
  function field(name) {
    return form.querySelector('input[type="hidden"][name="' + name + '"]');
  }

  function lock() {
    if (form.hasAttribute('data-lock')) {
      body.classList.add('iw-locked');
    }
  }

  function showError(text) {
    var box = document.getElementById('IW_Error');
    box.textContent = text;
    box.hidden = !text;
  }

  // --- Requests of the script: one at a time, in the order they were asked for. The document
  // says it is busy while any is waiting or on its way.
  var waiting = 0;

  function enqueue(work) {
    waiting += 1;
    document.documentElement.setAttribute('aria-busy', 'true');
    var next = queue.then(work);
    queue = next.catch(function () {
      showError('The server could not be reached.');
    }).then(function () {
      waiting -= 1;
      if (waiting === 0) {
        document.documentElement.removeAttribute('aria-busy');
      }
    });
    return next;
  }

  // --- Trees. The page holds a window of rows; the hidden field named after the tree carries
  // the expanded items and the scroll offset, and other rows are fetched as they are needed.
  function stateOf(tree) {
    var input = tree.querySelector(':scope > input[type="hidden"]');
    var match = /^o=([0-9,]*);s=\d+$/.exec(input.value);
    return { input: input, open: match && match[1] ? match[1].split(',') : [] };
  }

  function saveTree(tree, open) {
    var state = stateOf(tree);
    state.input.value = 'o=' + (open || state.open).join(',') + ';s=' + Math.round(tree.scrollTop);
  }

  function saveTrees() {
    form.querySelectorAll('.iw-tree').forEach(function (tree) {
      saveTree(tree);
    });
  }

  function listOf(tree) {
    return tree.querySelector(':scope > ul[role="tree"]');
  }

  function rowsOf(tree) {
    return Array.prototype.slice.call(listOf(tree).querySelectorAll(':scope > li[role="treeitem"]'));
  }

  function number(element, name) {
    return parseInt(element.getAttribute(name), 10) || 0;
  }

  function markFocusable(tree) {
    var rows = rowsOf(tree);
    var current = rows.filter(function (li) {
      return li.getAttribute('tabindex') === '0';
    })[0] || tree.querySelector('li[aria-selected="true"]') || rows[0];
    rows.forEach(function (li) {
      li.setAttribute('tabindex', li === current ? '0' : '-1');
    });
  }

  function focusRow(tree, li) {
    rowsOf(tree).forEach(function (other) {
      other.setAttribute('tabindex', other === li ? '0' : '-1');
    });
    li.focus({ preventScroll: true });
    li.scrollIntoView({ block: 'nearest' });
  }

  function focusItem(tree, id) {
    var li = id && listOf(tree).querySelector(':scope > li[data-i="' + id + '"]');
    if (li) {
      focusRow(tree, li);
    }
  }

  // A tree's list from the server: the element of `html`; when the answer names its rows (an
  // item's number for a row the page holds as it is, markup for any other), those rows in that
  // order, the held ones taken from `held`. Null when a row named is not on the page.
  function listFrom(held, html, rows) {
    var template = document.createElement('template');
    template.innerHTML = html;
    var list = template.content.firstElementChild;
    var kept = {};
    held.querySelectorAll(':scope > li[data-i]').forEach(function (li) {
      kept[li.getAttribute('data-i')] = li;
    });
    var complete = (rows || []).every(function (row) {
      var li = kept[row];
      if (typeof row !== 'number') {
        var made = document.createElement('template');
        made.innerHTML = row;
        li = made.content.firstElementChild;
      }
      if (li) {
        list.appendChild(li);
      }
      return !!li;
    });
    return complete ? list : null;
  }

  // Puts a list of rows from the server in place of the one the element `id` is; false when
  // the page cannot build it.
  function putList(id, html, rows) {
    var held = document.getElementById(id);
    var list = held && listFrom(held, html, rows);
    if (!list) {
      return false;
    }
    held.replaceWith(list);
    return true;
  }

  // Puts a list of rows from the server in place of the one the page holds; the focus stays on
  // its row when the row is still there.
  function replaceRows(tree, answer) {
    var focused = document.activeElement;
    var id = focused && tree.contains(focused) ? focused.getAttribute('data-i') : null;
    if (!putList(answer.id, answer.html, answer.rows)) {
      window.location.assign('/');
      return;
    }
    markFocusable(tree);
    if (id) {
      focusItem(tree, id);
    }
  }

  // Asks for rows of the tree (`extra`: a row to bring into the window, a search, a parent);
  // resolves with the item the answer names to focus.
  function fetchRows(tree, extra) {
    return enqueue(function () {
      saveTree(tree);
      var data = new URLSearchParams();
      ['IW_FormId', 'IW_Seq', 'IW_Token'].forEach(function (name) {
        data.set(name, field(name).value);
      });
      data.set('IW_Tree', tree.id);
      data.set(tree.id, stateOf(tree).input.value);
      Object.keys(extra || {}).forEach(function (name) {
        data.set(name, extra[name]);
      });
      return fetch('/rows', {
        method: 'POST',
        credentials: 'same-origin',
        headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
        body: data.toString()
      }).then(function (response) {
        return response.json();
      }).then(function (answer) {
        if (answer.refused) {
          window.location.assign('/');
          return null;
        }
        replaceRows(tree, answer);
        return answer.focus || null;
      });
    });
  }

  // While the tree scrolls: the rows in view come when the window the page holds runs out.
  function rowsRunOut(tree) {
    var list = listOf(tree);
    var height = number(tree, 'data-row') || 18;
    var first = number(list, 'data-first');
    var held = rowsOf(tree).length;
    var total = number(list, 'data-total');
    var view = Math.floor(tree.scrollTop / height);
    var visible = Math.ceil(tree.clientHeight / height);
    return (first > 0 && view < first + 4) || (first + held < total && view + visible > first + held - 4);
  }

  function followScroll(tree) {
    if (tree.iwFetching) {
      tree.iwScrolledMeanwhile = true;
      return;
    }
    if (!rowsRunOut(tree)) {
      return;
    }
    tree.iwFetching = true;
    fetchRows(tree).then(function () {
      tree.iwFetching = false;
      if (tree.iwScrolledMeanwhile) {
        tree.iwScrolledMeanwhile = false;
        followScroll(tree);
      }
    });
  }

  document.addEventListener('scroll', function (event) {
    var tree = event.target;
    if (tree.classList && tree.classList.contains('iw-tree') && !tree.iwFrame) {
      tree.iwFrame = window.requestAnimationFrame(function () {
        tree.iwFrame = 0;
        followScroll(tree);
      });
    }
  }, true);

  // Expands or collapses an item with children; its rows come from the server.
  function toggle(li, expand) {
    if (!li.hasAttribute('aria-expanded') || !li.querySelector(':scope > .iw-tg')) {
      return null;
    }
    var open = li.getAttribute('aria-expanded') === 'true';
    if (expand === open) {
      return null;
    }
    var tree = li.closest('.iw-tree');
    var id = li.getAttribute('data-i');
    var list = stateOf(tree).open.filter(function (other) {
      return other !== id;
    });
    if (!open) {
      list.push(id);
    }
    li.setAttribute('aria-expanded', open ? 'false' : 'true');
    saveTree(tree, list);
    return fetchRows(tree);
  }

  function initTree(tree) {
    tree.scrollTop = number(tree, 'data-scroll');
    markFocusable(tree);
  }

  // Focuses the row of that number, asking for it when the page does not hold it.
  function goToRow(tree, row) {
    var first = number(listOf(tree), 'data-first');
    var li = rowsOf(tree)[row - first];
    if (li) {
      focusRow(tree, li);
      return;
    }
    fetchRows(tree, { IW_Row: row }).then(function () {
      var fetched = rowsOf(tree)[row - number(listOf(tree), 'data-first')];
      if (fetched) {
        focusRow(tree, fetched);
      }
    });
  }

  function goToParent(tree, li) {
    var level = number(li, 'aria-level');
    var rows = rowsOf(tree);
    for (var at = rows.indexOf(li) - 1; at >= 0; --at) {
      if (number(rows[at], 'aria-level') < level) {
        focusRow(tree, rows[at]);
        return;
      }
    }
    fetchRows(tree, { IW_Parent: '', IW_Item: li.getAttribute('data-i') }).then(function (id) {
      focusItem(tree, id);
    });
  }

  // Type-ahead: the next row whose text starts with what was typed; the server searches when
  // the rows the page holds do not tell.
  var typed = '';
  var typedAt = 0;

  function typeAhead(tree, li, character) {
    var now = Date.now();
    typed = now - typedAt < 800 ? typed + character : character;
    typedAt = now;
    var text = typed.toLowerCase();
    var matches = function (row) {
      return row.querySelector(':scope > .iw-c').textContent.toLowerCase().indexOf(text) === 0;
    };
    if (typed.length > 1 && matches(li)) {
      return;
    }
    var rows = rowsOf(tree);
    var at = rows.indexOf(li);
    var list = listOf(tree);
    var whole = number(list, 'data-first') === 0 && rows.length === number(list, 'data-total');
    var candidates = rows.slice(at + 1).concat(whole ? rows.slice(0, at) : []);
    var found = candidates.filter(matches)[0];
    if (found) {
      focusRow(tree, found);
    } else if (!whole) {
      fetchRows(tree, { IW_Find: typed, IW_Item: li.getAttribute('data-i') }).then(function (id) {
        focusItem(tree, id);
      });
    }
  }

  function treeKey(event, li) {
    var tree = li.closest('.iw-tree');
    var key = event.key;
    var list = listOf(tree);
    var row = number(list, 'data-first') + rowsOf(tree).indexOf(li);
    var total = number(list, 'data-total');
    var expanded = li.getAttribute('aria-expanded');
    if (key === 'ArrowDown' && row + 1 < total) {
      goToRow(tree, row + 1);
    } else if (key === 'ArrowUp' && row > 0) {
      goToRow(tree, row - 1);
    } else if (key === 'Home' && total > 0) {
      goToRow(tree, 0);
    } else if (key === 'End' && total > 0) {
      goToRow(tree, total - 1);
    } else if (key === 'ArrowRight' && expanded === 'false') {
      toggle(li, true);
    } else if (key === 'ArrowRight' && expanded === 'true' && row + 1 < total) {
      goToRow(tree, row + 1);
    } else if (key === 'ArrowLeft' && expanded === 'true') {
      toggle(li, false);
    } else if (key === 'ArrowLeft' && number(li, 'aria-level') > 1) {
      goToParent(tree, li);
    } else if ((key === 'Enter' || key === ' ') && tree.hasAttribute('data-click')) {
      postBack(tree.id, li.getAttribute('data-i'));
    } else if (key.length === 1 && key !== ' ' && !event.ctrlKey && !event.metaKey && !event.altKey) {
      typeAhead(tree, li, key);
    } else {
      return false;
    }
    return true;
  }

  // --- Events. With the script, every event goes to the server by fetch, one at a time; the
  // answer is what changed, put in place, or a whole page, shown in place of this one.
  function eventData(pairs) {
    saveTrees();
    var data = new URLSearchParams(new FormData(form));
    data.set('IW_Event', '');
    data.set('IW_Item', '');
    pairs.forEach(function (pair) {
      data.set(pair[0], pair[1]);
    });
    return data;
  }

  // What an answer must not take from the person: the focus, the selection in a text box, and
  // where the page and its trees are scrolled.
  function remember() {
    var active = document.activeElement;
    var row = active && active.closest ? active.closest('li[role="treeitem"]') : null;
    var scrolled = [];
    form.querySelectorAll('.iw-tree, .iw-tabpage').forEach(function (element) {
      if (element.scrollTop || element.scrollLeft) {
        scrolled.push([element.id, element.scrollTop, element.scrollLeft]);
      }
    });
    return {
      id: active && active.id,
      row: row ? [row.closest('.iw-tree').id, row.getAttribute('data-i')] : null,
      selection: active && typeof active.selectionStart === 'number'
          ? [active.selectionStart, active.selectionEnd] : null,
      scrolled: scrolled,
      x: window.scrollX,
      y: window.scrollY
    };
  }

  function restore(kept) {
    kept.scrolled.forEach(function (entry) {
      var element = document.getElementById(entry[0]);
      if (element) {
        element.scrollTop = entry[1];
        element.scrollLeft = entry[2];
      }
    });
    window.scrollTo(kept.x, kept.y);
    var tree = kept.row && document.getElementById(kept.row[0]);
    if (tree) {
      focusItem(tree, kept.row[1]);
      return;
    }
    var element = kept.id && document.getElementById(kept.id);
    if (element && element !== document.activeElement && !element.disabled) {
      element.focus({ preventScroll: true });
      if (kept.selection && element.setSelectionRange) {
        element.setSelectionRange(kept.selection[0], kept.selection[1]);
      }
    }
  }

  function initWithin(element) {
    element.querySelectorAll('.iw-tree').forEach(initTree);
    if (element.classList.contains('iw-tree')) {
      initTree(element);
    }
  }

  function applyPatch(answer) {
    if (answer.reload || answer.refused) {
      window.location.assign('/');
      return;
    }
    var kept = remember();
    if (answer.seq !== undefined) {
      field('IW_Seq').value = String(answer.seq);
    }
    if (answer.token) {
      field('IW_Token').value = answer.token;
    }
    (answer.parts || []).forEach(function (part) {
      var element = document.getElementById(part.id);
      if (part.rows) {
        if (!putList(part.id, part.html, part.rows)) {
          window.location.assign('/');
        }
      } else if (element) {
        element.outerHTML = part.html;
        var replaced = document.getElementById(part.id);
        if (replaced) {
          initWithin(replaced);
        }
      }
    });
    (answer.rows || []).forEach(function (row) {
      var list = document.getElementById(row.tree + '-rows');
      var li = list && list.querySelector(':scope > li[data-i="' + row.id + '"]');
      if (li) {
        li.outerHTML = row.html;
      }
    });
    (answer.rows || []).map(function (row) {
      return document.getElementById(row.tree);
    }).forEach(function (tree) {
      if (tree) {
        markFocusable(tree);
      }
    });
    restore(kept);
    showError(answer.error || '');
  }

  // The style sheets and icon the new page names: those it shares with this one stay, a form's
  // own sheet comes or goes with the form. The old ones go once the new ones have loaded, just
  // before the new page is shown, so that no page shows without its look.
  function takeLinks(page) {
    function key(link) {
      return link.rel + ' ' + link.getAttribute('href');
    }
    var wanted = {};
    page.head.querySelectorAll('link').forEach(function (link) {
      wanted[key(link)] = link;
    });
    var unwanted = [];
    document.head.querySelectorAll('link').forEach(function (link) {
      if (wanted[key(link)]) {
        delete wanted[key(link)];
      } else {
        unwanted.push(link);
      }
    });
    return Promise.all(Object.keys(wanted).map(function (name) {
      var link = document.adoptNode(wanted[name]);
      var loaded = new Promise(function (resolve) {
        link.addEventListener('load', resolve);
        link.addEventListener('error', resolve);
      });
      document.head.appendChild(link);
      return link.rel === 'stylesheet' ? loaded : null;
    })).then(function () {
      unwanted.forEach(function (link) {
        link.remove();
      });
    });
  }

  // A whole page (another form, or the current one after a refused event) takes this one's
  // place without a navigation, so that Back and Reload never send the event again.
  function showPage(html) {
    var page = new DOMParser().parseFromString(html, 'text/html');
    return takeLinks(page).then(function () {
      swapPage(page);
    });
  }

  function swapPage(page) {
    var kept = remember();
    var formId = field('IW_FormId').value;
    document.title = page.title;
    var style = document.getElementById('IW_Style');
    var newStyle = page.getElementById('IW_Style');
    if (style && newStyle) {
      style.textContent = newStyle.textContent;
    }
    document.body.replaceWith(document.adoptNode(page.body));
    body = document.body;
    body.classList.remove('iw-loading');
    form = document.getElementById('IW_Form');
    form.querySelectorAll('.iw-tree').forEach(initTree);
    fitWidth();
    if (field('IW_FormId').value === formId) {
      restore(kept);
    } else {
      var first = form.querySelector('[autofocus]');
      if (first) {
        first.focus();
      }
    }
  }

  // A file the event answered with is saved as the server named it; the page stays as it was.
  function download(response) {
    var name = /filename="([^"]*)"/.exec(response.headers.get('Content-Disposition'));
    return response.blob().then(function (blob) {
      var link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name ? name[1] : 'download';
      body.appendChild(link);
      link.click();
      link.remove();
      window.setTimeout(function () {
        URL.revokeObjectURL(link.href);
      }, 60000);
    });
  }

  function takeAnswer(response) {
    if ((response.headers.get('Content-Disposition') || '').indexOf('attachment') === 0) {
      return download(response);
    }
    var type = response.headers.get('Content-Type') || '';
    if (type.indexOf('text/html') === 0) {
      return response.text().then(showPage);
    }
    if (type.indexOf('application/json') === 0) {
      return response.json().then(applyPatch);
    }
    return response.text().then(showError);  // the server's own words
  }

  function post(url, data) {
    return fetch(url, {
      method: 'POST',
      credentials: 'same-origin',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
      body: data.toString()
    }).then(takeAnswer);
  }

  // The lock overlay shows only when an answer is slow to come, so that quick clicks do not
  // flash the page.
  function busy(on) {
    window.clearTimeout(lockTimer);
    if (on) {
      lockTimer = window.setTimeout(lock, 400);
    } else {
      body.classList.remove('iw-locked');
    }
  }

  function sendEvent(pairs) {
    enqueue(function () {
      busy(true);
      return post('/event', eventData(pairs)).then(function () {
        busy(false);
      }, function (error) {
        busy(false);
        throw error;
      });
    });
  }

  function postBack(control, item) {
    sendEvent([['IW_Event', control], ['IW_Item', item || '']]);
  }

  function asyncEvent(control) {
    enqueue(function () {
      return post('/async', eventData([['IW_Event', control]]));
    });
  }

  document.addEventListener('submit', function (event) {
    var button = event.submitter;
    event.preventDefault();
    if (button && button.hasAttribute('data-confirm') &&
        !window.confirm(button.getAttribute('data-confirm'))) {
      return;
    }
    sendEvent(button && button.name ? [[button.name, button.value]] : []);
  });

  document.addEventListener('click', function (event) {
    var target = event.target;
    if (!form.contains(target)) {
      return;
    }
    var tab = target.closest('[role="tab"]');
    if (tab) {
      selectTab(tab);
      return;
    }
    var li = target.closest('li[role="treeitem"]');
    if (!li) {
      return;
    }
    var tree = li.closest('.iw-tree');
    if (target.classList.contains('iw-tg')) {
      toggle(li);
    } else if (tree.hasAttribute('data-click')) {
      postBack(tree.id, li.getAttribute('data-i'));
    }
  });

  document.addEventListener('change', function (event) {
    var group = event.target.closest('.iw-radio[data-submit]');
    if (group && event.target.type === 'radio') {
      postBack(group.id);
    }
  });

  document.addEventListener('keyup', function (event) {
    var target = event.target;
    if (target.getAttribute && target.getAttribute('data-async') === 'keyup') {
      asyncEvent(target.id);
    }
  });

  // --- Tabs: switched in the browser; the hidden field named after the control carries the
  // page index with every post-back.
  function selectTab(tab) {
    var control = tab.closest('.iw-tabs');
    control.querySelectorAll(':scope > .iw-tablist > [role="tab"]').forEach(function (other) {
      var selected = other === tab;
      other.setAttribute('aria-selected', selected ? 'true' : 'false');
      other.setAttribute('tabindex', selected ? '0' : '-1');
      var panel = document.getElementById(other.getAttribute('aria-controls'));
      if (panel) {
        panel.hidden = !selected;
      }
    });
    var index = parseInt(tab.id.slice(tab.id.lastIndexOf('-t') + 2), 10);
    control.querySelector(':scope > input[type="hidden"]').value = String(index);
    // A tree on a page that was hidden gets its scroll position now that it has a size.
    control.querySelectorAll('.iw-tree').forEach(function (tree) {
      if (tree.offsetParent !== null && tree.scrollTop === 0) {
        tree.scrollTop = number(tree, 'data-scroll');
      }
    });
  }

  function tabKey(event, target) {
    var key = event.key;
    var tabs = Array.prototype.slice.call(
        target.parentNode.querySelectorAll('[role="tab"]:not([disabled])'));
    var at = tabs.indexOf(target);
    var next = key === 'ArrowRight' ? tabs[(at + 1) % tabs.length]
        : key === 'ArrowLeft' ? tabs[(at - 1 + tabs.length) % tabs.length]
        : key === 'Home' ? tabs[0] : key === 'End' ? tabs[tabs.length - 1] : null;
    if (!next) {
      return false;
    }
    selectTab(next);
    next.focus();
    return true;
  }

  document.addEventListener('keydown', function (event) {
    var target = event.target;
    var role = target.getAttribute ? target.getAttribute('role') : null;
    var handled = role === 'tab' ? tabKey(event, target)
        : role === 'treeitem' ? treeKey(event, target) : false;
    if (handled) {
      event.preventDefault();
    }
  });

  function reset() {
    // A page brought back by the browser's history must not replay the event it sent.
    field('IW_Event').value = '';
    field('IW_Item').value = '';
    body.classList.remove('iw-locked');
  }

  // --- A form wider than the window (a phone) is scaled down to fit its width, instead of the
  // page being laid out wider than the screen.
  function fitWidth() {
    body.style.zoom = '';
    var needed = form.scrollWidth + 2 * form.getBoundingClientRect().left;
    var scale = Math.min(1, document.documentElement.clientWidth / needed);
    body.style.zoom = scale < 1 ? String(scale) : '';
  }

  form.querySelectorAll('.iw-tree').forEach(initTree);
  fitWidth();
  window.addEventListener('resize', fitWidth);
  window.addEventListener('pageshow', reset);
  window.addEventListener('load', function () {
    body.classList.remove('iw-loading');
  });
  if (document.readyState === 'complete') {
    body.classList.remove('iw-loading');
  }
})();
